#include "plugins/VuzizaDor/engine/dsp/levels/GainMatch.h"
#include "plugins/VuzizaDor/engine/dsp/analysis/ProgramAnalysis.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::GainMatch;
using zarvek::bus::ProgramAnalysis;

/** N = 1 - e^(-0.34 x level sum), the sum taken to at most 16. */
TEST (ConsoleLoad, FollowsTheLinkedPresLevels)
{
    struct Case { float sum; int count; float load; };
    const Case cases[] = {
        { 1.0f, 1, 0.2882f },  // one PRE at full level
        { 3.0f, 2, 0.6394f },  // two at 1.5: 1 - e^-1.02
        { 16.0f, 12, 0.9957f },
        { 40.0f, 30, 0.9957f }, // held at 16 units
        { 2.0f, 0, 0.0f },      // nobody counted
        { -1.0f, 1, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (zarvek::bus::consoleLoadFrom (c.sum, c.count), c.load, 1.0e-4f) << c.sum << " " << c.count;
}

ProgramAnalysis preparedAnalysis (double rate)
{
    ProgramAnalysis analysis;
    analysis.prepare (StageSpec { rate, 512, 2 });
    return analysis;
}

/** Feeds hops of a stereo signal with a console load; returns programMix after them. */
float feed (ProgramAnalysis& analysis, const juce::AudioBuffer<float>& hop, float load, int hops)
{
    for (int h = 0; h < hops; ++h)
    {
        analysis.addInput (hop);
        analysis.addLoad (load, hop.getNumSamples());
        analysis.closeWindowIfFull();
    }
    return analysis.getProgramMix();
}

TEST (ProgramAnalysis, HopsAreTenMilliseconds)
{
    EXPECT_EQ (preparedAnalysis (48000.0).getHop(), 480);
    EXPECT_EQ (preparedAnalysis (44100.0).getHop(), 441);
    EXPECT_EQ (preparedAnalysis (8000.0).getHop(), 80);
}

/** Silence with a console load of 0.5: the target is 0.08 x 0.5 = 0.04, and the
    estimate reaches it with the 55 ms attack within half a second. */
TEST (ProgramAnalysis, SilenceSettlesOnTheConsoleShare)
{
    auto analysis = preparedAnalysis (48000.0);
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    EXPECT_NEAR (feed (analysis, silence, 0.5f, 50), 0.04f, 1.0e-4f);
    EXPECT_NEAR (feed (analysis, silence, 0.0f, 500), 0.0f, 1.0e-4f);
}

/** A full, dense programme: a low sine at -6 dBFS (level 1, the 140 Hz low-pass
    keeps most of it) drives the estimate up; then silence lets it fall back
    with the slower 620 ms release: after one release time about 1/e of the way. */
TEST (ProgramAnalysis, LoudProgrammeRaisesTheEstimateAndSilenceLetsItFall)
{
    auto analysis = preparedAnalysis (48000.0);
    juce::AudioBuffer<float> loud (2, 480);
    zarvek::test::fillSine (loud, 50.0, 48000.0, 0.7f);
    const float full = feed (analysis, loud, 0.0f, 100);
    EXPECT_GT (full, 0.85f);

    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    const float afterRelease = feed (analysis, silence, 0.0f, 62);
    EXPECT_NEAR (afterRelease / full, std::exp (-1.0f), 0.01f);
}

/** A window closes only once it holds a whole hop, however it is cut. */
TEST (ProgramAnalysis, WindowsCloseOnWholeHops)
{
    auto analysis = preparedAnalysis (48000.0);
    juce::AudioBuffer<float> loud (2, 480);
    zarvek::test::fillSine (loud, 50.0, 48000.0, 0.7f);
    juce::AudioBuffer<float> part (loud.getArrayOfWritePointers(), 2, 0, 300);
    analysis.addInput (part);
    analysis.closeWindowIfFull();
    EXPECT_EQ (analysis.getProgramMix(), 0.0f);
    EXPECT_EQ (analysis.samplesToHop(), 180);
    juce::AudioBuffer<float> rest (loud.getArrayOfWritePointers(), 2, 300, 180);
    analysis.addInput (rest);
    analysis.closeWindowIfFull();
    EXPECT_GT (analysis.getProgramMix(), 0.0f);
    EXPECT_EQ (analysis.samplesToHop(), 480);
}

GainMatch preparedMatch()
{
    GainMatch meter;
    meter.prepare (StageSpec { 48000.0, 480, 2 });
    return meter;
}

/** One whole hop of 480 samples with these sums of squares. */
std::optional<GainMatch::Result> addHop (GainMatch& meter, double dry, double wet)
{
    meter.addPiece (dry, wet, 480);
    return meter.closeHop();
}

/** A steady programme 6 dB louder at the output: after 0.65 s (31,200 samples,
    65 hops of 480) the correction is -6 dB. */
TEST (GainMatch, FinishesAfterPointSixFiveSecondsOfProgramme)
{
    auto meter = preparedMatch();
    meter.arm (true);
    const double dry = 2 * 480 * 0.01; // -20 dBFS mean square
    const double wet = dry * std::pow (10.0, 0.6);
    for (int hop = 0; hop < 64; ++hop)
        ASSERT_FALSE (addHop (meter, dry, wet).has_value()) << hop;
    const auto result = addHop (meter, dry, wet);
    ASSERT_TRUE (result.has_value());
    ASSERT_TRUE (result->correctionDb.has_value());
    EXPECT_NEAR (*result->correctionDb, -6.0, 1.0e-9);
    EXPECT_FALSE (meter.isMeasuring());

    // Staying on does not start another measurement; off and on again does.
    meter.arm (true);
    EXPECT_FALSE (meter.isMeasuring());
    meter.arm (false);
    meter.arm (true);
    EXPECT_TRUE (meter.isMeasuring());
}

/** Four seconds without programme above -55 dBFS: the measurement gives up without a correction. */
TEST (GainMatch, GivesUpAfterFourSecondsOfQuiet)
{
    auto meter = preparedMatch();
    meter.arm (true);
    const double quiet = 2 * 480 * 3.0e-6; // just under -55 dBFS
    for (int hop = 0; hop < 399; ++hop)
        ASSERT_FALSE (addHop (meter, quiet, quiet).has_value());
    const auto result = addHop (meter, quiet, quiet);
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->correctionDb.has_value());
}

/** Loud and very quiet hops alternating: only the loud ones count, so the
    0.65 s of programme take 1.3 s, and the quiet ones leave the correction alone. */
TEST (GainMatch, OnlyHopsAboveTheFloorCount)
{
    auto meter = preparedMatch();
    meter.arm (true);
    const double loud = 2 * 480 * 0.01, quiet = 2 * 480 * 1.0e-7;
    std::optional<GainMatch::Result> result;
    int hops = 0;
    while (! result.has_value())
    {
        const bool isLoud = hops % 2 == 0;
        result = addHop (meter, isLoud ? loud : quiet, isLoud ? loud / 2.0 : 1.0);
        ++hops;
    }
    EXPECT_EQ (hops, 129);
    ASSERT_TRUE (result->correctionDb.has_value());
    EXPECT_NEAR (*result->correctionDb, 10.0 * std::log10 (2.0), 1.0e-9);
}

/** Switched off during a measurement: it is abandoned. */
TEST (GainMatch, SwitchingOffAbandonsTheMeasurement)
{
    auto meter = preparedMatch();
    meter.arm (true);
    addHop (meter, 1.0, 1.0);
    meter.arm (false);
    EXPECT_FALSE (meter.isMeasuring());
    EXPECT_FALSE (addHop (meter, 1.0, 1.0).has_value());
}

/** The floor is weighed per hop, whatever pieces the host's blocks cut it
    into: a hop whose loud half is followed by silence counts (its mean is
    above the floor), in one piece or in two, and the two finish together. */
TEST (GainMatch, AHopCutInPiecesCountsAsTheWholeHop)
{
    auto whole = preparedMatch();
    auto cut = preparedMatch();
    whole.arm (true);
    cut.arm (true);
    const double loudHalf = 240 * 2 * 0.01; // -20 dBFS over half the hop
    for (int hop = 0;; ++hop)
    {
        SCOPED_TRACE (hop);
        whole.addPiece (loudHalf, loudHalf, 480);
        cut.addPiece (loudHalf, loudHalf, 240);
        cut.addPiece (0.0, 0.0, 240);
        const auto wholeResult = whole.closeHop();
        const auto cutResult = cut.closeHop();
        ASSERT_EQ (wholeResult.has_value(), cutResult.has_value());
        if (! wholeResult.has_value())
            continue;
        EXPECT_EQ (hop, 64) << "65 hops of 480 make 0.65 s";
        EXPECT_EQ (cutResult->correctionDb, wholeResult->correctionDb);
        break;
    }
}
} // namespace
