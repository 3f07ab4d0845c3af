#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <nlohmann/json.hpp>

namespace zarvek::host
{
/** A "NAME=VALUE" request, the value in the parameter's own units or texts. */
struct ParameterSetting
{
    juce::String name;
    juce::String value;
};

ParameterSetting parseParameterSetting (const juce::String& argument);

/** The parameter the host shows under that name; throws when there is none. */
juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& plugin, const juce::String& name);

/** The normalised value of a text in the parameter's own units or texts; throws when the
    parameter cannot take it. */
float normalisedValueOf (juce::AudioProcessorParameter& parameter, const juce::String& name, const juce::String& value);

/** Applies the setting through the plug-in's own text conversion; throws on an
    unknown name or a value the parameter cannot take. */
void applyParameterSetting (juce::AudioProcessor& plugin, const ParameterSetting& setting);

/** One object per parameter: index, id, name, label, default, steps, defaultText, texts. */
nlohmann::json describeParameters (juce::AudioPluginInstance& plugin);
} // namespace zarvek::host
