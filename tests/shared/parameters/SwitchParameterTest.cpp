/*
 * Checks that a switch parameter takes whatever value it is sent as fully on or fully off, and
 * that its texts agree with that. The first test sends a table of values through the base class,
 * as a host does, and compares value, text and range conversion. The second turns typed words into
 * values.
 */
#include "plugins/shared/parameters/SwitchParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Setting
{
    float sent;
    float taken;
    const char* text;
};

// Half way is on, as the framework's parameter state snaps a switch; not a number is off.
const Setting settings[] = {
    { 0.0f, 0.0f, "Off" },   { 0.367f, 0.0f, "Off" }, { 0.4999f, 0.0f, "Off" }, { 0.5f, 1.0f, "On" },
    { 0.51f, 1.0f, "On" },   { 1.0f, 1.0f, "On" },    { std::numeric_limits<float>::quiet_NaN(), 0.0f, "Off" },
};

TEST (SwitchParameter, TakesTheNearerOfOnAndOffWhateverItIsSentAndReportsThat)
{
    zarvek::SwitchParameter on ({ "alive", 1 }, "Alive", true);
    juce::AudioProcessorParameter& parameter = on;
    EXPECT_EQ (parameter.getValue(), 1.0f);
    EXPECT_EQ (parameter.getDefaultValue(), 1.0f);
    EXPECT_TRUE (parameter.isBoolean());
    EXPECT_EQ (parameter.getNumSteps(), 2);

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.sent);
        parameter.setValue (s.sent);
        EXPECT_EQ (parameter.getValue(), s.taken);
        EXPECT_EQ (parameter.getText (parameter.getValue(), 8), s.text);
        // NaN is left out here: the table states what the parameter itself makes of it, and asks
        // nothing of the range.
        if (! std::isnan (s.sent))
            EXPECT_EQ (on.convertFrom0to1 (s.sent), s.taken) << "the range snaps as the parameter does";
    }
}

TEST (SwitchParameter, ReadsTheTextsAHostTypes)
{
    zarvek::SwitchParameter off ({ "mixlink", 1 }, "Mix Link", false);
    juce::AudioProcessorParameter& parameter = off;
    for (const char* text : { "On", "on", "yes", "TRUE", "1" })
        EXPECT_EQ (parameter.getValueForText (text), 1.0f) << text;
    // An unknown word such as "abc" reads as 0, just like a word for off.
    for (const char* text : { "Off", "no", "false", "0", "abc" })
        EXPECT_EQ (parameter.getValueForText (text), 0.0f) << text;
}
} // namespace
