#include "plugins/DadereRur/engine/dsp/levels/GainMatch.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::pre::scanPassOutput;

constexpr double rate = 48000.0;
constexpr int pass = 512;

/** Feeds passes of a sine (dry) and the same sine scaled by outputGain as the
    chain output, the way the chain hands them over, until the match ends. */
class GainMatch : public testing::Test
{
protected:
    /** Returns the seconds the measurement took, or a negative value after `limitSeconds`. */
    double measure (float inputAmplitude, float outputGain, float outputDb, double limitSeconds = 6.0, bool offline = false)
    {
        juce::AudioBuffer<float> dry (2, pass), out (2, pass);
        for (long long start = 0; start < static_cast<long long> (limitSeconds * rate); start += pass)
        {
            state.setSwitch (true);
            zarvek::test::fillSine (dry, 997.0, rate, inputAmplitude, start);
            out.makeCopyOf (dry);
            out.applyGain (outputGain);
            scanPassOutput (out, dry, 2, state);
            state.evaluate (rate, outputDb, resultCount, succeeded, offline);
            if (! state.isMeasuring())
                return static_cast<double> (start + pass) / rate;
        }
        return -1.0;
    }

    zarvek::pre::GainMatch state;
    std::atomic<int> resultCount { 0 };
    std::atomic<bool> succeeded { true };
};

/** Offline the audio thread holds the value it found (6 dB louder out than in, at
    "output" 0 dB: -6 dB) for the chain to play at once, until "output" moves from
    0 dB; in realtime only the timer applies it. A reset drops the hold. */
TEST_F (GainMatch, OfflineTheAudioThreadHoldsTheValueFoundUntilOutputMoves)
{
    measure (0.1f, 2.0f, 0.0f, 6.0, true);
    ASSERT_TRUE (state.heldOutputDb (0.0f).has_value());
    EXPECT_NEAR (*state.heldOutputDb (0.0f), -6.02f, 0.01f);
    EXPECT_NEAR (state.takeResult().outputDb.value_or (0.0f), -6.02f, 0.01f);
    EXPECT_TRUE (state.heldOutputDb (0.0f).has_value());

    // The timer's -6.0 dB (on the parameter's steps), or the host's automation.
    EXPECT_FALSE (state.heldOutputDb (-6.0f).has_value());
    EXPECT_FALSE (state.heldOutputDb (0.0f).has_value());

    // Switched off by the timer, on again.
    state.setSwitch (false);
    measure (0.1f, 2.0f, 0.0f, 6.0, true);
    EXPECT_TRUE (state.heldOutputDb (0.0f).has_value());
    state.clear();
    EXPECT_FALSE (state.heldOutputDb (0.0f).has_value());

    measure (0.1f, 2.0f, 0.0f);
    EXPECT_EQ (resultCount.load(), 3);
    EXPECT_FALSE (state.heldOutputDb (0.0f).has_value());
}

TEST_F (GainMatch, SilenceGivesUpAfterFourSecondsWithoutAGain)
{
    EXPECT_NEAR (measure (0.0f, 1.0f, 0.0f), 4.0, static_cast<double> (pass) / rate);
    EXPECT_EQ (resultCount.load(), 1);
    EXPECT_FALSE (succeeded.load());

    const auto result = state.takeResult();
    EXPECT_TRUE (result.finished);
    EXPECT_FALSE (result.outputDb.has_value());
}

TEST_F (GainMatch, InputBelowTheSignalFloorTimesOut)
{
    // A sine of amplitude 0.0025 has a mean square just below -55 dBFS.
    EXPECT_NEAR (measure (0.0025f, 1.0f, 0.0f), 4.0, static_cast<double> (pass) / rate);
    EXPECT_FALSE (succeeded.load());
}

struct ToneCase
{
    float outputGain, outputDb, expectedDb;
    bool succeeds;
};

/** A steady tone: the match needs 0.65 s of signal and proposes the "output"
    that makes output and input equally loud, within -24..12 dB. One that the
    range cuts short still moves "output" as far as it goes but is no success. */
TEST_F (GainMatch, SteadyToneFindsTheGainInUnderAQuarterSecondMoreThanItNeeds)
{
    const ToneCase cases[] = {
        { 2.0f, 0.0f, -6.0206f, true },
        { 0.5f, 3.0f, 9.0206f, true },
        { 2.5119f, -16.0f, -24.0f, true },  // wants -24.000: at the end of the range
        { 2.5119f, -20.0f, -24.0f, false }, // wants -28
        { 0.25f, 6.0f, 12.0f, false },      // wants 18.04
        { 0.25f, 0.0f, 12.0f, true },       // wants 12.04: within half a step of the end
        { 0.25f, 0.02f, 12.0f, false },     // wants 12.06
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputGain);
        state.setSwitch (false);
        const int countBefore = resultCount.load();

        const double seconds = measure (0.3f, c.outputGain, c.outputDb);
        EXPECT_GE (seconds, 0.65);
        EXPECT_LE (seconds, 0.7);
        EXPECT_EQ (resultCount.load(), countBefore + 1);
        EXPECT_EQ (succeeded.load(), c.succeeds);

        const auto result = state.takeResult();
        ASSERT_TRUE (result.outputDb.has_value());
        EXPECT_NEAR (*result.outputDb, c.expectedDb, 0.01f);
        EXPECT_FALSE (state.takeResult().finished);
    }
}

TEST_F (GainMatch, SilentOutputGivesNoGain)
{
    measure (0.3f, 0.0f, 0.0f);
    EXPECT_EQ (resultCount.load(), 1);
    EXPECT_FALSE (succeeded.load());
    EXPECT_FALSE (state.takeResult().outputDb.has_value());
}

TEST_F (GainMatch, SwitchingOffDropsTheMeasurement)
{
    measure (0.3f, 1.0f, 0.0f, 0.3);
    state.setSwitch (false);
    EXPECT_FALSE (state.isMeasuring());

    juce::AudioBuffer<float> dry (2, pass);
    zarvek::test::fillSine (dry, 997.0, rate, 0.3f);
    for (int p = 0; p < 200; ++p)
    {
        juce::AudioBuffer<float> out (dry);
        state.setSwitch (false);
        scanPassOutput (out, dry, 2, state);
        state.evaluate (rate, 0.0f, resultCount, succeeded);
    }
    EXPECT_EQ (resultCount.load(), 0);
    EXPECT_FALSE (state.takeResult().finished);
}

TEST_F (GainMatch, StaysOffWhileTheSwitchStaysOnAfterAResult)
{
    measure (0.3f, 1.0f, 0.0f);
    EXPECT_FALSE (state.isMeasuring());
    state.setSwitch (true); // still on: no new measurement until it is switched off and on again
    EXPECT_FALSE (state.isMeasuring());
}

TEST_F (GainMatch, ResetRequestClearsMeasurementAndHandOver)
{
    measure (0.3f, 1.0f, 0.0f);
    state.requestReset();
    EXPECT_FALSE (state.takeResult().finished);

    state.previousOn = true;
    state.applyResetRequest();
    EXPECT_FALSE (state.previousOn);
    EXPECT_FALSE (state.resetRequested.load());

    state.setSwitch (true);
    EXPECT_TRUE (state.isMeasuring()); // the next "on" starts afresh
}

TEST (ScanPassOutput, CleansTheOutputAndFindsItsPeak)
{
    zarvek::pre::GainMatch idle;
    juce::AudioBuffer<float> out (2, 8), dry (2, 8);
    out.clear();
    dry.clear();
    out.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    out.setSample (1, 2, -0.75f);
    out.setSample (1, 3, std::numeric_limits<float>::infinity());

    EXPECT_EQ (scanPassOutput (out, dry, 2, idle), 0.75f);
    EXPECT_EQ (out.getSample (0, 1), 0.0f);
    EXPECT_EQ (out.getSample (1, 3), 0.0f);
}
} // namespace
