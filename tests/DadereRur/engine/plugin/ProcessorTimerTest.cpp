/*
 * Checks how a finished gain-match measurement gets from the audio side into the parameters. The
 * audio side leaves a value, a valid flag and a done flag in atomics; the timer callback takes
 * them, sets "output" if there is a value and switches "levelmatch" off. Loading a state or preset
 * in between asks for a reset, and results are dropped until the audio side has taken that reset.
 * Most tests write the atomics themselves, while one runs the whole chain with real audio.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/DadereRurPresetManager.h"
#include "support/audio/Signals.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/TemporaryConfigHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
/** A PRE whose chain has just finished a gain-match measurement. */
class GainMatchHandOver : public testing::Test
{
protected:
    // An output of 2 dB differs from the results used below, so a test can tell whether it was
    // overwritten.
    void SetUp() override
    {
        processor.setParameterValueWithGesture ("output", 2.0f);
        processor.setParameterValueWithGesture ("levelmatch", 1.0f);
    }

    /** What the audio thread leaves when a measurement ends. */
    void finishMeasurement (std::optional<float> outputDb)
    {
        // The done flag goes last, so a reader that sees it set also finds the value and the valid
        // flag of the same measurement. Without a result the value is a mere 0 filler, and valid
        // is false.
        auto& match = processor.gainMatch;
        match.pendingOutputDb.exchange (outputDb.value_or (0.0f));
        match.pendingOutputValid.exchange (outputDb.has_value());
        match.pendingMatchDone.exchange (true);
    }

    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    zarvek::DadereRurAudioProcessor processor;
};

TEST_F (GainMatchHandOver, AResultSetsOutputAndSwitchesTheOneShotOff)
{
    finishMeasurement (-6.0f);
    processor.timerCallback();

    EXPECT_NEAR (plain ("output"), -6.0f, 1.0e-4f);
    EXPECT_EQ (plain ("levelmatch"), 0.0f);

    // Taken once: a later tick leaves a newer "output" alone.
    processor.setParameterValueWithGesture ("output", 1.0f);
    processor.timerCallback();
    EXPECT_NEAR (plain ("output"), 1.0f, 1.0e-4f);
}

TEST_F (GainMatchHandOver, AMeasurementWithoutResultOnlySwitchesOff)
{
    finishMeasurement (std::nullopt);
    processor.timerCallback();

    // The filler 0 must not reach the parameter; only the one-shot is ended.
    EXPECT_NEAR (plain ("output"), 2.0f, 1.0e-4f);
    EXPECT_EQ (plain ("levelmatch"), 0.0f);
}

TEST_F (GainMatchHandOver, NothingHappensWhileMeasuring)
{
    // Done is not set, so the tick has nothing to take and the one-shot must stay armed.
    processor.timerCallback();

    EXPECT_NEAR (plain ("output"), 2.0f, 1.0e-4f);
    EXPECT_EQ (plain ("levelmatch"), 1.0f);
}

TEST (GainMatchThroughTheChain, AMeasuredMatchSetsOutputAndEndsTheOneShot)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    zarvek::DadereRurAudioProcessor processor;
    processor.setParameterValueWithGesture ("mix", 0.0f);    // dry: the output is the input times "output"
    processor.setParameterValueWithGesture ("output", 6.0f);
    processor.prepareToPlay (rate, block);
    processor.setParameterValueWithGesture ("levelmatch", 1.0f);

    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    // 100 blocks of 480 make one second, comfortably more than the measurement takes on a steady
    // tone.
    for (int played = 0; played < static_cast<int> (rate); played += block)
    {
        // Passing the samples played so far keeps the sine continuous from block to block.
        zarvek::test::fillSine (audio, 440.0, rate, 0.25f, played);
        processor.processBlock (audio, midi);
    }
    processor.timerCallback();

    EXPECT_EQ (processor.matchResultCount.load(), 1);
    // The dry path is raised by 6 dB, so taking that back from an output of 6 dB leads to about 0
    // dB.
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("output")->load(), 0.0f, 0.15f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("levelmatch")->load(), 0.0f);
}

// One way of replacing the parameters while a result is waiting. The text names the case in the
// test's name and in its messages.
struct Load
{
    const char* what;
    std::function<void (zarvek::DadereRurAudioProcessor&)> run;
};

// GoogleTest finds this function by its name and uses it to print the parameter, which would
// otherwise appear as raw bytes.
void PrintTo (const Load& load, std::ostream* os) { *os << load.what; }

// Saved from a separate processor, so producing the state leaves the one under test alone.
juce::MemoryBlock stateWithOutput (float outputDb)
{
    zarvek::DadereRurAudioProcessor other;
    other.setParameterValueWithGesture ("output", outputDb);
    return zarvek::test::saveState (other);
}

class GainMatchPendingAtALoad : public GainMatchHandOver, public testing::WithParamInterface<Load>
{
protected:
    // Exists before the test body runs, so it is in place when the user-preset case saves and
    // loads its file.
    zarvek::test::TemporaryConfigHome home;
};

TEST_P (GainMatchPendingAtALoad, NeverOverwritesTheLoadedOutput)
{
    finishMeasurement (-6.0f);
    GetParam().run (processor);
    // Read right after the load instead of being written into the test, because the factory preset
    // brings its own value.
    const float loaded = plain ("output");

    processor.timerCallback();
    EXPECT_EQ (plain ("output"), loaded);

    // A block still running during the load may hand its result over afterwards;
    // until the next block has taken the reset, the timer does not apply it.
    finishMeasurement (-6.0f);
    processor.timerCallback();
    EXPECT_EQ (plain ("output"), loaded);

    // Does what the next audio block would do: it takes the reset, and from then on results count
    // again.
    processor.gainMatch.applyResetRequest();
    // A value other than -6 proves that this is the new result and not the dropped one turning up
    // late.
    finishMeasurement (-7.0f);
    processor.timerCallback();
    EXPECT_NEAR (plain ("output"), -7.0f, 1.0e-4f) << "results after the load apply again";
}

// Runs the same sequence for each way of loading. The last argument builds the test names, where
// spaces are not allowed, so "host state" becomes "host_state".
INSTANTIATE_TEST_SUITE_P (
    Loads, GainMatchPendingAtALoad,
    testing::Values (
        Load { "host state", [] (zarvek::DadereRurAudioProcessor& p) { zarvek::test::restoreState (p, stateWithOutput (-3.0f)); } },
        Load { "user preset", [] (zarvek::DadereRurAudioProcessor& p)
               {
                   // The preset comes from another processor with -3 dB, which differs from both
                   // the starting 2 dB and the pending -6 dB. Saving and loading each return an
                   // empty text on success.
                   zarvek::DadereRurAudioProcessor other;
                   other.setParameterValueWithGesture ("output", -3.0f);
                   juce::String finalName;
                   ASSERT_EQ (zarvek::DadereRurPresetManager (other.parameters).savePreset ("Loud", finalName), "");
                   ASSERT_EQ (zarvek::DadereRurPresetManager (p.parameters).loadPreset ("Loud"), "");
               } },
        Load { "factory preset", [] (zarvek::DadereRurAudioProcessor& p) { p.applyFactoryPreset (4); } }),
    [] (const auto& info) { return juce::String (info.param.what).replaceCharacter (' ', '_').toStdString(); });
} // namespace
