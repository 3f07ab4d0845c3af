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

/** Applies the setting through the plug-in's own text conversion; throws on an
    unknown name or a value the parameter cannot take. */
void applyParameterSetting (juce::AudioProcessor& plugin, const ParameterSetting& setting);

/** One object per parameter: index, id, name, label, default, steps, defaultText, texts. */
nlohmann::json describeParameters (juce::AudioPluginInstance& plugin);
} // namespace zarvek::host
