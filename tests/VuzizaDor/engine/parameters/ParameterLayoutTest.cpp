/*
 * Compares the parameters a freshly built processor exposes with a table written out by hand. The
 * test walks the processor's list and the table side by side, so a row's position is part of what
 * is checked, as well as its ID, texts, version hint, default and range. A parameter that is
 * added, moved or changed in the plugin needs the same edit in the table.
 */
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Selects which JUCE type and which fields of the row the test's switch checks.
enum class Kind { floating, choice, onOff };

struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    // Rows of the other kinds hold zeros here, which the test never reads.
    float start, end, step; // floats only
    float defaultValue;     // plain: a choice's index, 0 or 1 for a switch
    const char* label;
    int version;
    std::vector<const char*> choices;
};

// The BUS's parameters in host order, as the product defines them.
const std::vector<Expected> layout {
    { "drive", "Bus Drive", Kind::floating, 0, 100, 0.1f, 10, " %", 1, {} },
    { "load", "Console Load", Kind::floating, 0, 100, 0.1f, 50, " %", 1, {} },
    { "iron", "Iron", Kind::floating, 0, 150, 0.1f, 100, " %", 1, {} },
    { "glue", "Glue", Kind::floating, 0, 100, 0.1f, 55, " %", 1, {} },
    { "output", "Output", Kind::floating, -12, 12, 0.1f, 0, " dB", 1, {} },
    { "character", "Bus Character", Kind::choice, 0, 0, 0, 0, "", 1, { "OPEN", "IRON", "PUNCH" } },
    { "alive", "Alive", Kind::onOff, 0, 0, 0, 1, "", 1, {} },
    { "gainmatch", "Gain Match", Kind::onOff, 0, 0, 0, 0, "", 1, {} },
    { "mixlink", "Mix Link", Kind::onOff, 0, 0, 0, 1, "", 1, {} },
    { "sweet", "Sweet", Kind::onOff, 0, 0, 0, 1, "", 1, {} },
    { "meterview", "Meter View", Kind::choice, 0, 0, 0, 0, "", 1, { "LEVEL", "LOUDNESS", "IMAGE" } },
    { "realtimeQuality", "Realtime Quality", Kind::choice, 0, 0, 0, 1, "", 2, { "ECO", "NORMAL", "HIGH" } },
    { "bounceQuality", "Bounce Quality", Kind::choice, 0, 0, 0, 2, "", 2, { "ECO", "NORMAL", "HIGH" } },
    { "breathe", "Console Breathe", Kind::choice, 0, 0, 0, 0, "", 3, { "OFF", "SOFT", "DEEP" } },
    { "predrive", "Pre Drive", Kind::floating, 0, 24, 0.1f, 0, " dB", 4, {} },
    { "aliveamount", "Pre Alive Amount", Kind::floating, 0, 400, 1, 150, " %", 5, {} },
    { "busaliveamount", "Bus Alive Amount", Kind::floating, 0, 400, 1, 100, " %", 6, {} },
    { "sweetamount", "Sweet Amount", Kind::floating, 0, 200, 1, 100, " %", 7, {} },
};

TEST (BusParameters, EighteenInHostOrderWithTheirRangesDefaultsAndVersions)
{
    zarvek::VuzizaDorAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops here on a different count, because the loop indexes the processor's list by table row.
    ASSERT_EQ (parameters.size(), static_cast<int> (layout.size()));

    for (size_t i = 0; i < layout.size(); ++i)
    {
        const auto& expected = layout[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), expected.version);
        EXPECT_EQ (parameter->getName (64), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        // JUCE keeps the default normalised to 0..1, so it is converted back before comparing:
        // "glue" runs from 0 to 100, so its stored 0.55 becomes 55. For a choice the result is the
        // index, for a switch 0 or 1.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);

        switch (expected.kind)
        {
            case Kind::floating:
            {
                auto* floating = dynamic_cast<juce::AudioParameterFloat*> (parameter);
                ASSERT_NE (floating, nullptr);
                // The limits are whole numbers, which a float holds exactly, so they are compared
                // for equality; the step of 0.1 is given a rounding margin.
                EXPECT_EQ (floating->range.start, expected.start);
                EXPECT_EQ (floating->range.end, expected.end);
                EXPECT_FLOAT_EQ (floating->range.interval, expected.step);
                // A skew of 1 keeps the mapping linear: half of the host's range on "output" is 0
                // dB.
                EXPECT_EQ (floating->range.skew, 1.0f);
                break;
            }
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                // The sizes must agree before the loop below indexes both lists. The order of the
                // names matters too, since the default is an index into them.
                ASSERT_EQ (choice->choices.size(), static_cast<int> (expected.choices.size()));
                for (size_t c = 0; c < expected.choices.size(); ++c)
                    EXPECT_EQ (choice->choices[static_cast<int> (c)], expected.choices[c]);
                break;
            }
            case Kind::onOff:
                EXPECT_TRUE (parameter->isBoolean());
                break;
        }
    }
}
} // namespace
