#pragma once

#include "plugins/shared/parameters/ParameterFactories.h"

namespace zarvek::pre
{
/** The PRE's sixteen parameters, in the order the host sees them. */
juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout();

/** Appends "realtimeQuality" and then "bounceQuality". */
void addQualityParameters (ParameterList& parameters);

/** "mix" as a whole percentage; halves go to the even neighbour. */
juce::String mixValueToText (float value, int maximumLength);
float mixTextToValue (const juce::String& text);

/** "lowcutfreq" with exactly one decimal. */
juce::String frequencyValueToText (float value, int maximumLength);
float frequencyTextToValue (const juce::String& text);

/** Skew that puts 90 Hz at mid travel of the 20 to 400 Hz low-cut range. */
float lowCutFrequencySkew();
} // namespace zarvek::pre
