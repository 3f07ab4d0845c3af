#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek::test
{
/** A layout of one main input and one main output bus, as a host offers it. */
inline juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace zarvek::test
