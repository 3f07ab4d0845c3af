/*
 * Checks which texts yield a number and how a slider treats the others, by comparing a table of
 * texts with the parser's optional result and by asking a slider to convert refused and accepted
 * texts.
 */
#include "support/editor/JuceEnvironment.h"
#include "ui/TypedNumber.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct Typed
{
    const char* text;
    std::optional<double> number;
};

// An empty {} means no number: 1e999 overflows a double, and "dB 3" has its digit after other
// text.
const Typed texts[] = {
    { "12", 12.0 },      { " -3.5 dB", -3.5 }, { "+.5", 0.5 },        { "250", 250.0 },       { "1e3", 1000.0 },
    { "nan", {} },       { "NaN", {} },        { "inf", {} },         { "-inf", {} },         { "abc", {} },
    { "", {} },          { "-", {} },          { ".", {} },           { "1e999", {} },        { "dB 3", {} },
};

TEST (TypedNumber, IsTheFiniteNumberATextStartsWith)
{
    for (const auto& t : texts)
        EXPECT_EQ (zarvek::typedNumber (t.text), t.number) << "\"" << t.text << "\"";
}

TEST (TypedNumber, ASliderRefusesATextWithoutOneAndKeepsItsOwnConversion)
{
    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (30.0);
    slider.valueFromTextFunction = [] (const juce::String& text) { return juce::jlimit (0.0, 100.0, text.getDoubleValue()); };
    // Comes after the slider's own conversion is set, since that must still run: 250 ends as 100.
    zarvek::acceptOnlyTypedNumbers (slider);

    // 30 is the slider's current value; a plain conversion of "abc" would give 0.
    for (const char* refused : { "nan", "inf", "abc", "" })
        EXPECT_EQ (slider.getValueFromText (refused), 30.0) << refused;
    EXPECT_EQ (slider.getValueFromText ("250"), 100.0) << "the slider's own conversion still limits it";
    EXPECT_EQ (slider.getValueFromText ("-3"), 0.0);
}
} // namespace
