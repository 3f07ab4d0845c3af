#pragma once

#include "SwitchParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The small factories both parameter layouts are built with: every parameter
    gets an id with the version of the layout that added it. */
namespace zarvek
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

inline juce::ParameterID versionedId (const char* id, int version)
{
    return { id, version };
}

/** A float with a unit label; further attributes (text conversions) may be given. */
inline std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, int version,
                                                             juce::NormalisableRange<float> range, float defaultValue,
                                                             const char* label, juce::AudioParameterFloatAttributes attributes = {})
{
    return std::make_unique<juce::AudioParameterFloat> (versionedId (id, version), name, range, defaultValue, attributes.withLabel (label));
}

inline std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name, int version,
                                                               const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (versionedId (id, version), name, choices, defaultIndex);
}

inline std::unique_ptr<SwitchParameter> makeSwitch (const char* id, const char* name, int version, bool defaultValue)
{
    return std::make_unique<SwitchParameter> (versionedId (id, version), name, defaultValue);
}
} // namespace zarvek
