/*
 * Finds, sets and lists a plug-in's parameters by the names and texts it shows. A NAME=VALUE
 * argument is first split into a ParameterSetting; applying it finds the parameter, turns the
 * value into a number from 0 to 1 and sends that to the plug-in inside a change gesture. Random
 * values go out the same way, while describeParameters only reads.
 */
#include "Parameters.h"

#include "HostError.h"

#include <algorithm>
#include <random>
#include <vector>

namespace zarvek::host
{
namespace
{
    juce::String parameterId (juce::AudioProcessorParameter& parameter)
    {
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
            return withId->getParameterID();
        return juce::String (parameter.getParameterIndex());
    }

    // Looks at the characters only: -6.5 and 1e-3 pass, while 12 dB and a lone minus sign do not.
    bool isNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE")
               && trimmed.containsAnyOf ("0123456789");
    }

    float normalisedNumber (const ParameterSetting& setting)
    {
        const double value = setting.value.getDoubleValue();
        // getDoubleValue gives 0 for text without a number, so isNumber has to catch words. The
        // range test is written as a negation so that NaN would fail it too.
        if (! isNumber (setting.value) || ! (value >= 0.0 && value <= 1.0))
            throw HostError ("--normalised needs a value from 0 to 1 for \"" + setting.name.toStdString() + "\", got \""
                             + setting.value.toStdString() + "\"");
        return static_cast<float> (value);
    }

    void setAsAHostDoes (juce::AudioProcessorParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
} // namespace

ParameterSetting parseParameterSetting (const juce::String& argument, bool normalised)
{
    const int equals = argument.indexOfChar ('=');
    // Refuses a missing equals sign (-1), an empty name (0) and an empty value. The split is at
    // the first equals sign, so A=B=C gives the name A and the value B=C.
    if (equals <= 0 || equals == argument.length() - 1)
        throw HostError (std::string (normalised ? "--normalised" : "--param") + " needs NAME=VALUE, got \"" + argument.toStdString() + "\"");

    return { argument.substring (0, equals), argument.substring (equals + 1), normalised };
}

// Matches the whole name, case included, and takes the first of several parameters with the same
// name.
juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return *parameter;

    throw HostError ("the plug-in has no parameter named \"" + name.toStdString() + "\"");
}

float normalisedValueOf (juce::AudioProcessorParameter& parameter, const juce::String& name, const juce::String& value)
{
    const float normalised = parameter.getValueForText (value);

    // Text values (choices, switches) must name what the parameter shows, so a
    // typo does not silently select the first choice.
    const bool understood = isNumber (value) || parameter.getText (normalised, 1024).trim().equalsIgnoreCase (value.trim());
    if (! understood || ! std::isfinite (normalised))
        throw HostError ("\"" + value.toStdString() + "\" is not a value of \"" + name.toStdString() + "\"");

    // A result outside 0 to 1, as a number beyond the parameter's range may give, is pulled to the
    // nearest end rather than refused.
    return juce::jlimit (0.0f, 1.0f, normalised);
}

void applyParameterSetting (juce::AudioProcessor& plugin, const ParameterSetting& setting)
{
    auto& parameter = findParameter (plugin, setting.name);
    const float normalised = setting.normalised ? normalisedNumber (setting) : normalisedValueOf (parameter, setting.name, setting.value);
    setAsAHostDoes (parameter, normalised);
}

void applyRandomValues (juce::AudioProcessor& plugin, std::uint32_t seed)
{
    // A copy of the pointers, so that shuffling leaves the plug-in's own list alone.
    std::vector<juce::AudioProcessorParameter*> order (plugin.getParameters().begin(), plugin.getParameters().end());
    std::mt19937 generator (seed);
    std::shuffle (order.begin(), order.end(), generator);

    // The shuffle and the values draw from one generator, so this order of steps is part of what a
    // seed means. The same seed may give other values with another standard library, which is free
    // in how it shuffles and scales.
    std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);
    for (auto* parameter : order)
        setAsAHostDoes (*parameter, anyValue (generator));
}

nlohmann::json describeParameters (juce::AudioPluginInstance& plugin)
{
    constexpr int fullLength = 1024;
    auto list = nlohmann::json::array();

    for (auto* parameter : plugin.getParameters())
    {
        const float defaultValue = parameter->getDefaultValue();
        list.push_back ({
            { "index", parameter->getParameterIndex() },
            { "id", parameterId (*parameter).toStdString() },
            { "name", parameter->getName (fullLength).toStdString() },
            { "label", parameter->getLabel().toStdString() },
            { "default", defaultValue },
            { "steps", parameter->getNumSteps() },
            { "defaultText", parameter->getText (defaultValue, fullLength).toStdString() },
            { "texts", { parameter->getText (0.0f, fullLength).toStdString(),
                         parameter->getText (0.5f, fullLength).toStdString(),
                         parameter->getText (1.0f, fullLength).toStdString() } },
        });
    }

    return list;
}
} // namespace zarvek::host
