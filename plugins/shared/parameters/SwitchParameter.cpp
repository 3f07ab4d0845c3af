/*
 * Snaps any value or text a host hands in to exactly 0 or 1, with one half-way threshold for both
 * storing and display, so 0.5 is stored as 1 and shown as "On".
 */
#include "SwitchParameter.h"

namespace zarvek
{
namespace
{
    const juce::StringArray onTexts { "on", "yes", "true" };
    const juce::StringArray offTexts { "off", "no", "false" };
} // namespace

SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& name, bool defaultOn)
    : juce::RangedAudioParameter (id, name),
      defaultValue (defaultOn ? 1.0f : 0.0f),
      value (defaultValue)
{
}

void SwitchParameter::setValue (float newValue)
{
    // Not a number is not above half way either: off.
    value.store (newValue >= halfWay ? 1.0f : 0.0f);
}

juce::String SwitchParameter::getText (float normalisedValue, int maximumLength) const
{
    const juce::String text = normalisedValue >= halfWay ? "On" : "Off";
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float SwitchParameter::getValueForText (const juce::String& text) const
{
    const auto lowerCase = text.trim().toLowerCase();
    if (onTexts.contains (lowerCase))
        return 1.0f;
    if (offTexts.contains (lowerCase))
        return 0.0f;
    // Other text counts by its leading whole number: "1" is on, while "0", "abc" and "0.7" (whole
    // part 0) are off.
    return lowerCase.getIntValue() != 0 ? 1.0f : 0.0f;
}
} // namespace zarvek
