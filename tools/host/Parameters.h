#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace zarvek::host
{
/** A "NAME=VALUE" request, the value in the parameter's own units or texts, or
    normalised (0 to 1) as a host sends it. */
struct ParameterSetting
{
    juce::String name;
    juce::String value;
    bool normalised = false;
};

ParameterSetting parseParameterSetting (const juce::String& argument, bool normalised = false);

/** The parameter the host shows under that name; throws when there is none. */
juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& plugin, const juce::String& name);

/** The normalised value of a text in the parameter's own units or texts; throws when the
    parameter cannot take it. */
float normalisedValueOf (juce::AudioProcessorParameter& parameter, const juce::String& name, const juce::String& value);

/** Applies the setting through the plug-in's own text conversion, or a normalised value
    as it is; throws on an unknown name or a value the parameter cannot take. */
void applyParameterSetting (juce::AudioProcessor& plugin, const ParameterSetting& setting);

/** Every parameter a random normalised value, in a random order, as a plug-in validator
    sets them; one seed gives the same values in the same order. */
void applyRandomValues (juce::AudioProcessor& plugin, std::uint32_t seed);

/** One object per parameter: index, id, name, label, default, steps, defaultText, texts. */
nlohmann::json describeParameters (juce::AudioPluginInstance& plugin);
} // namespace zarvek::host
