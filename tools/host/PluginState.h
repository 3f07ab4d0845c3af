#pragma once

#include "Commands.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek::host
{
/** Applies --random-parameters, then every --param and --normalised setting in order
    (so that a setting can hold one parameter of a random set). */
void applySettings (juce::AudioPluginInstance& plugin, const Options& options);

/** Restores a state saved by --state-out (the plug-in's own state blob). */
void readStateFile (juce::AudioPluginInstance& plugin, const juce::String& path);
} // namespace zarvek::host
