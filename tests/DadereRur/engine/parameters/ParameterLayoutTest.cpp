/*
 * Pins the parameter set that hosts, saved sessions and automation depend on, by reading it back
 * from a fully built processor. One table holds what a host should see for each parameter and is
 * compared entry by entry, in order. The remaining tests cover the conversions between plain
 * value, normalised 0 to 1 value and text, in both directions, mostly by going through the
 * parameter objects as a host would. A new processor is built for each fixture test, so current
 * values are the defaults until a test changes them.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/parameters/ParameterLayout.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Ranges and defaults are in plain units, not normalised. A step of 0 means the value does not
// snap, as for the low cut frequency.
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, step;
    float defaultValue;
    int version;
    const char* label;
    const char* defaultText;
};

// The host-facing table: order, ids, names, plain ranges, defaults, versions and default texts.
const ParameterRow expectedParameters[] = {
    { "input", "Input", -24.0f, 24.0f, 0.1f, 0.0f, 1, " dB", "0.0" },
    { "model", "Preamp", 0.0f, 7.0f, 1.0f, 0.0f, 1, "", "12" },
    { "eco", "Eco Quality", 0.0f, 1.0f, 1.0f, 0.0f, 1, "", "Off" },
    { "headroom", "Headroom", 0.0f, 24.0f, 0.1f, 20.4f, 1, " dB", "20.4" },
    { "texture", "Texture", 0.0f, 150.0f, 0.1f, 100.0f, 1, " %", "100.0" },
    { "mix", "Mix", 0.0f, 100.0f, 0.1f, 100.0f, 1, " %", "100" },
    { "output", "Output", -24.0f, 12.0f, 0.1f, 0.0f, 1, " dB", "0.0" },
    { "alive", "Alive", 0.0f, 1.0f, 1.0f, 1.0f, 1, "", "On" },
    { "mixlink", "Mix Link", 0.0f, 1.0f, 1.0f, 0.0f, 1, "", "Off" },
    { "levelmatch", "Gain Match", 0.0f, 1.0f, 1.0f, 0.0f, 1, "", "Off" },
    { "lowcut", "Low Cut", 0.0f, 12.0f, 1.0f, 0.0f, 1, "", "OFF" },
    { "lowcutslope", "Low Cut Slope", 0.0f, 2.0f, 1.0f, 1.0f, 1, "", "12 dB/oct" },
    { "lowcutfreq", "Low Cut Frequency", 20.0f, 400.0f, 0.0f, 50.0f, 2, " Hz", "50.0" },
    { "lowcutenabled", "Low Cut Enabled", 0.0f, 1.0f, 1.0f, 0.0f, 2, "", "Off" },
    { "realtimeQuality", "Realtime Neural Quality", 0.0f, 1.0f, 1.0f, 0.0f, 2, "", "NORMAL" },
    { "bounceQuality", "Bounce Quality", 0.0f, 2.0f, 1.0f, 2.0f, 2, "", "HIGH" },
};

class PreParameters : public testing::Test
{
protected:
    // Dereferences the lookup at once, so the id has to be one the processor knows.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    zarvek::DadereRurAudioProcessor processor;
};

TEST_F (PreParameters, PublishesTheTableInOrder)
{
    const auto& all = processor.getParameters();
    // Stops the test on a wrong count, because the loop below uses the same index for both lists
    // and would run past the table.
    ASSERT_EQ (all.size(), static_cast<int> (std::size (expectedParameters)));

    for (int index = 0; index < all.size(); ++index)
    {
        const auto& row = expectedParameters[index];
        SCOPED_TRACE (row.id);
        // The processor hands out the base parameter type; id, version hint and range need the
        // ranged one.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[index]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getVersionHint(), row.version);
        EXPECT_EQ (ranged->getLabel(), row.label);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        // The host default is normalised, so it is turned back to plain units through the range
        // before the comparison.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue, 1.0e-4f);
        EXPECT_EQ (ranged->getCurrentValueAsText(), row.defaultText);
    }
}

// The skew follows from the wanted midpoint: 90 Hz lies (90 - 20) / (400 - 20) = 0.1842 along the
// range, and ln 0.5 / ln 0.1842 = 0.40974. Changing either end of the range changes the skew too.
TEST_F (PreParameters, LowCutFrequencyIsNinetyHertzAtMidTravel)
{
    EXPECT_FLOAT_EQ (zarvek::pre::lowCutFrequencySkew(), 0.40973991f);
    EXPECT_NEAR (parameter ("lowcutfreq").convertFrom0to1 (0.5f), 90.0f, 1.0e-3f);
}

// Used both ways: one test turns the plain value into the text, the other reads the text and
// expects the plain value.
struct TextCase
{
    const char* id;
    float plain;
    const char* text;
};

TEST_F (PreParameters, ValuesBecomeTexts)
{
    // Mix shows whole numbers and a half goes to the even neighbour: 49.5 gives 50 but 48.5 gives
    // 48. The others keep one decimal.
    const TextCase cases[] = {
        { "mix", 49.5f, "50" },   { "mix", 48.5f, "48" },  { "mix", 48.6f, "49" },  { "mix", 99.5f, "100" },
        { "mix", 0.4f, "0" },     { "lowcutfreq", 50.0f, "50.0" }, { "lowcutfreq", 90.0f, "90.0" },
        { "headroom", 20.4f, "20.4" }, { "input", -3.0f, "-3.0" }, { "texture", 150.0f, "150.0" },
        { "output", 12.0f, "12.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + c.text);
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.plain), 0), c.text);
    }
}

TEST_F (PreParameters, TextsBecomeValues)
{
    // Typed numbers outside the range land on its nearest end: 150 % becomes 100, 10 Hz becomes
    // 20.
    const TextCase cases[] = {
        { "mix", 100.0f, "150" },        { "mix", 0.0f, "-3" },          { "mix", 42.0f, "42" },
        { "lowcutfreq", 400.0f, "1000" }, { "lowcutfreq", 20.0f, "10" }, { "lowcutfreq", 123.5f, "123.5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + c.text);
        auto& p = parameter (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.plain, 1.0e-3f);
    }
}

// Called directly with limits shorter than the result: three digits come back for a limit of 1,
// and 123.46 is still rounded to 123.5 for a limit of 2.
TEST (MixText, IgnoresTheMaximumLength)
{
    EXPECT_EQ (zarvek::pre::mixValueToText (100.0f, 1), "100");
    EXPECT_EQ (zarvek::pre::frequencyValueToText (123.46f, 2), "123.5");
}
} // namespace
