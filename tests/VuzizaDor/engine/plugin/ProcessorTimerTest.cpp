#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** A BUS with "gainmatch" on, as a user starts a measurement; the test plays the
    audio thread's part by handing results over (the "output" the chain takes
    for a correction), and the timer's by ticking. */
class BusGainMatch : public testing::Test
{
protected:
    void SetUp() override
    {
        set ("gainmatch", 1.0f);
        set ("output", -2.0f);
    }

    void set (const char* id, float plainValue) { zarvek::test::setPlain (processor.parameters, id, plainValue); }
    float plain (const char* id) { return zarvek::test::plain (processor.parameters, id); }

    /** What the chain hands over for a measurement that found this correction, or none. */
    std::optional<zarvek::GainMatchTarget> matchFor (std::optional<double> correctionDb)
    {
        if (! correctionDb.has_value())
            return std::nullopt;
        return zarvek::bus::ChainParameters (processor.parameters).gainMatchTargetFor (*correctionDb);
    }

    zarvek::VuzizaDorAudioProcessor processor;
};

struct ResultCase
{
    const char* what;
    std::optional<double> correctionDb;
    float output;  ///< "output" after the next tick
    bool succeeded;
};

TEST_F (BusGainMatch, TheNextTickAppliesTheResultAndSwitchesTheMatchOff)
{
    const ResultCase cases[] = {
        { "correction", -3.5, -5.5f, true },
        { "snapped to the 0.1 dB step", 7.04, 5.0f, true },
        { "no programme found", std::nullopt, -2.0f, false },
        // Beyond the range: "output" goes as far as it can, but that is no match.
        { "cut short at +12 dB", 16.0, 12.0f, false },
        { "cut short at -12 dB", -10.5, -12.0f, false },
        { "ends exactly at -12 dB", -10.0, -12.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        const int countBefore = processor.gainMatchCount.load();

        processor.handOverGainMatch (matchFor (c.correctionDb));
        EXPECT_EQ (processor.gainMatchCount.load(), countBefore + 1);
        EXPECT_EQ (processor.gainMatchSucceeded.load(), c.succeeded);
        EXPECT_EQ (plain ("gainmatch"), 1.0f) << "the audio thread never writes a parameter";

        processor.timerCallback();
        EXPECT_FLOAT_EQ (plain ("output"), c.output);
        EXPECT_EQ (plain ("gainmatch"), 0.0f);

        set ("output", 3.0f);
        processor.timerCallback();
        EXPECT_EQ (plain ("output"), 3.0f) << "a result is applied once";
    }
}

TEST_F (BusGainMatch, AStateLoadDropsAResultNotYetApplied)
{
    const auto saved = zarvek::test::saveState (processor);
    processor.handOverGainMatch (matchFor (-6.0));

    zarvek::test::restoreState (processor, saved);
    set ("gainmatch", 1.0f);
    processor.timerCallback();

    EXPECT_EQ (plain ("output"), -2.0f);
    EXPECT_EQ (plain ("gainmatch"), 1.0f) << "the switch the user set after the load stays";
}
} // namespace
