#pragma once

#include "pluginterfaces/vst/ivstcomponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek::host
{
/** The VST3 component behind a hosted plug-in, to ask it what the framework's
    hosting does not pass on; null for a plug-in of another format. */
Steinberg::Vst::IComponent* vst3Component (juce::AudioPluginInstance& plugin);
} // namespace zarvek::host
