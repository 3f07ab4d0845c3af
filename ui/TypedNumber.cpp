/*
 * Screens the text typed into a slider's value box: typedNumber looks for a finite number at its
 * start, and acceptOnlyTypedNumbers puts that test in front of the slider's own conversion.
 */
#include "ui/TypedNumber.h"

#include <cmath>

namespace zarvek
{
std::optional<double> typedNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto digits = trimmed.getCharPointer();
    if (*digits == '+' || *digits == '-')
        ++digits;
    // getDoubleValue would read "abc" as 0, so the start is checked first: ".5" passes, "." and
    // "-abc" do not.
    const bool startsWithNumber = juce::CharacterFunctions::isDigit (*digits)
                               || (*digits == '.' && juce::CharacterFunctions::isDigit (digits[1]));
    if (! startsWithNumber)
        return std::nullopt;

    const double value = trimmed.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

void acceptOnlyTypedNumbers (juce::Slider& slider)
{
    slider.valueFromTextFunction = [&slider, convert = slider.valueFromTextFunction] (const juce::String& text)
    {
        const auto number = typedNumber (text);
        if (! number.has_value())
            return slider.getValue();

        // The wrapped conversion gets the whole text, units included, and may itself give a
        // non-finite result, hence the second check.
        const double value = convert != nullptr ? convert (text) : *number;
        return std::isfinite (value) ? value : slider.getValue();
    };
}
} // namespace zarvek
