#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek::test
{
/** Sets a parameter to a plain value as a host would, through its normalised value. */
inline void setPlain (juce::AudioProcessorValueTreeState& parameters, const char* id, float plainValue)
{
    auto& parameter = *parameters.getParameter (id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

/** A parameter's plain value as the audio thread reads it. */
inline float plain (juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    return parameters.getRawParameterValue (id)->load();
}
} // namespace zarvek::test
