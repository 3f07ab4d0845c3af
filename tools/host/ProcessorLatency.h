#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek::host
{
/** The latency a VST3 plug-in's audio processor gives when asked directly, rather than
    the value the host last took up from its announcements (which travel through two
    message loops and may not have arrived yet). */
int processorLatency (juce::AudioPluginInstance& plugin);
} // namespace zarvek::host
