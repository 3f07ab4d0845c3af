#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zarvek
{
/** The finite number a typed text starts with, after spaces and one sign ("12",
    "-3.5 dB", "+.5"); none when it starts with anything else or its number is not
    finite ("nan", "inf", "abc", "", "1e999"). */
std::optional<double> typedNumber (const juce::String& text);

/** A value box that takes only numbers: a text without one leaves the slider where it
    is, and the box shows the slider's value again. Wraps the slider's text-to-value
    conversion (the parameter attachment's or the editor's own), so it is called after
    that is set. A value that isn't a finite number never reaches the slider: its value
    would never equal itself, and the slider would notify itself for ever. */
void acceptOnlyTypedNumbers (juce::Slider& slider);
} // namespace zarvek
