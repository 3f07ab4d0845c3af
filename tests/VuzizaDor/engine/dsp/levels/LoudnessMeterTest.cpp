#include "plugins/VuzizaDor/engine/dsp/levels/ChainMeters.h"
#include "plugins/VuzizaDor/engine/dsp/levels/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::ChainMeters;
using zarvek::bus::LevelFigures;
using zarvek::bus::LoudnessMeter;
using zarvek::bus::MeterReadouts;

/** The standard's own K-weighting coefficients at 48 kHz (ITU-R BS.1770-4, tables 1 and 2). */
TEST (KWeighting, MatchesTheStandardsCoefficientsAt48kHz)
{
    const auto k = zarvek::bus::kWeightingFor (48000.0);
    const float shelf[] = { 1.53512485958697f, -2.69169618940638f, 1.19839281085285f, 1.0f, -1.69065929318241f, 0.73248077421585f };
    const float highPass[] = { 1.0f, -2.0f, 1.0f, 1.0f, -1.99004745483398f, 0.99007225036621f };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (k.shelf[i], shelf[i], 1.0e-6f) << i;
        EXPECT_NEAR (k.highPass[i], highPass[i], 1.0e-6f) << i;
    }
}

/** Feeds the output meters a stereo signal and returns the readouts after it. */
class MeteredSignal : public testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int piece = 480; // the chain's 10 ms hops

    void SetUp() override { meters.prepare (StageSpec { rate, piece, 2 }); }

    /** left(i), right(i) for `seconds`, in pieces. */
    template <typename Left, typename Right>
    void run (double seconds, Left left, Right right)
    {
        const auto total = static_cast<int> (seconds * rate);
        std::vector<float> l (piece), r (piece);
        for (int start = 0; start < total; start += piece)
        {
            for (int i = 0; i < piece; ++i)
            {
                l[static_cast<size_t> (i)] = left (played + i);
                r[static_cast<size_t> (i)] = right (played + i);
            }
            const float* channels[] { l.data(), r.data() };
            meters.process (juce::dsp::AudioBlock<const float> (channels, 2, piece), LevelFigures {});
            played += piece;
        }
    }

    static auto sine (double dbfs, double frequency = 1000.0)
    {
        const double amplitude = std::pow (10.0, dbfs / 20.0);
        return [=] (long long i) { return static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate)); };
    }
    static float silence (long long) { return 0.0f; }

    MeterReadouts readouts;
    ChainMeters meters { readouts };
    long long played = 0;
};

/** A 1 kHz sine at -20 dBFS on both channels: mean square 0.005 each, summed
    0.01 (-20 dB); K-weighting adds 0.691 dB at 1 kHz, which the -0.691 offset
    takes off again: -20.0 LUFS. */
TEST_F (MeteredSignal, ASineAtMinus20dBFSOnBothChannelsReadsMinus20Lufs)
{
    run (0.39, sine (-20.0), sine (-20.0));
    EXPECT_EQ (readouts.loudnessMomentary.load(), -100.0f) << "the 400 ms window is not full yet";

    run (0.2, sine (-20.0), sine (-20.0));
    EXPECT_NEAR (readouts.loudnessMomentary.load(), -20.0f, 0.05f);
    EXPECT_EQ (readouts.loudnessShortTerm.load(), -100.0f) << "the 3 s window is not full yet";

    run (3.0, sine (-20.0), sine (-20.0));
    EXPECT_NEAR (readouts.loudnessShortTerm.load(), -20.0f, 0.05f);
    EXPECT_NEAR (readouts.loudnessIntegrated.load(), -20.0f, 0.05f);
}

TEST_F (MeteredSignal, SilenceReadsMinus100Everywhere)
{
    run (4.0, silence, silence);
    EXPECT_EQ (readouts.loudnessMomentary.load(), -100.0f);
    EXPECT_EQ (readouts.loudnessShortTerm.load(), -100.0f);
    EXPECT_EQ (readouts.loudnessIntegrated.load(), -100.0f);
}

/** Silence after programme: once the last block that still holds programme
    has passed, no block passes the absolute gate, so the integrated value
    stays where the programme left it. */
TEST_F (MeteredSignal, SilenceLeavesTheIntegratedLoudnessWhereItWas)
{
    run (2.0, sine (-20.0), sine (-20.0));
    run (0.4, silence, silence);
    const float integrated = readouts.loudnessIntegrated.load();
    run (5.0, silence, silence);
    EXPECT_EQ (readouts.loudnessIntegrated.load(), integrated);
    EXPECT_EQ (readouts.loudnessMomentary.load(), -100.0f);
}

/** A loud passage, then one 30 LU quieter for as long: the quiet blocks fall
    below the relative gate (ungated mean about -23 LUFS, gate -33) and do not
    pull the integrated value down. */
TEST_F (MeteredSignal, QuietPassagesBelowTheRelativeGateDoNotCount)
{
    run (5.0, sine (-20.0), sine (-20.0));
    run (5.0, sine (-50.0), sine (-50.0));
    // The few blocks that straddle the change still count, a little below -20.
    EXPECT_NEAR (readouts.loudnessIntegrated.load(), -20.0f, 0.2f);
}

/** A full-scale sine in phase on both channels: correlation 1, no side energy,
    equal sides, and a crest of 3.01 dB (peak 0 dBFS over RMS -3.01 dBFS) once
    the 400 ms averages have settled. */
TEST_F (MeteredSignal, AnInPhaseSineIsCorrelatedNarrowAndCentred)
{
    run (2.5, sine (0.0, 997.0), sine (0.0, 997.0));
    EXPECT_NEAR (readouts.correlation.load(), 1.0f, 1.0e-4f);
    EXPECT_EQ (readouts.stereoWidthDb.load(), -60.0f);
    EXPECT_NEAR (readouts.balanceDb.load(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (readouts.crestDb.load(), 3.01f, 0.02f);
    EXPECT_NEAR (readouts.maxPeakDb.load(), 0.0f, 0.01f);
    EXPECT_NEAR (readouts.outputRmsDb.load(), -3.01f, 0.02f);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (readouts.outputRms[c].load(), 0.7071f, 1.0e-3f);
        EXPECT_NEAR (readouts.outputPeak[c].load(), 1.0f, 1.0e-3f);
    }
}

/** Left only: balance at its +24 dB end, correlation 0 (no cross energy over
    the 1e-18 floor), and side energy equal to mid energy (0 dB width). */
TEST_F (MeteredSignal, ALeftOnlySineIsHardLeftAndUncorrelated)
{
    run (1.0, sine (-6.0), silence);
    EXPECT_EQ (readouts.balanceDb.load(), 24.0f);
    EXPECT_EQ (readouts.correlation.load(), 0.0f);
    EXPECT_NEAR (readouts.stereoWidthDb.load(), 0.0f, 1.0e-4f);
    EXPECT_EQ (readouts.outputRms[1].load(), 0.0f);
}

/** A meter reset restarts the peak hold from the next piece and the loudness
    from nothing; the RMS averages go on. */
TEST_F (MeteredSignal, AMeterResetClearsThePeakHoldAndTheLoudness)
{
    run (1.0, sine (-6.0), sine (-6.0));
    const float rms = readouts.outputRmsDb.load();
    readouts.meterResetRequested = true;
    run (0.01, sine (-30.0), sine (-30.0));
    EXPECT_FALSE (readouts.meterResetRequested.load());
    EXPECT_NEAR (readouts.maxPeakDb.load(), -30.0f, 0.05f);
    EXPECT_EQ (readouts.loudnessMomentary.load(), -100.0f);
    EXPECT_LT (readouts.outputRmsDb.load(), rms);
    EXPECT_GT (readouts.outputRmsDb.load(), -20.0f) << "the RMS average keeps its history";
}

/** The peaks shown are the largest, per channel, input and output, at most full scale,
    since a window of 35 ms (1680 samples at 48 kHz) started and over the whole window
    before it: a window closes at the end of the piece that fills it, the samples past
    its end counting towards the next. Before, they were the last pass's largest, so a
    host that sends a point every 32 samples showed only its last 32 samples' peak. */
TEST_F (MeteredSignal, PeaksCoverTheCurrentAndTheLastWindow)
{
    struct Piece
    {
        int length;
        float inputPeaks[2], output[2]; ///< the input's figures, the output's constant samples
        float shownInput[2], shownOutput[2];
    };
    const Piece pieces[] = {
        { 1000, { 0.5f, 0.25f }, { 0.8f, -0.1f }, { 0.5f, 0.25f }, { 0.8f, 0.1f } },
        { 600, { 0.3f, 0.6f }, { 0.2f, -0.4f }, { 0.5f, 0.6f }, { 0.8f, 0.4f } },
        // Fills the first window at 1700: the next counts 20 samples already.
        { 100, { 2.0f, 0.1f }, { -1.5f, 0.0f }, { 1.0f, 0.6f }, { 1.0f, 0.4f } },
        { 1000, { 0.1f, 0.2f }, { 0.05f, 0.0f }, { 1.0f, 0.6f }, { 1.0f, 0.4f } },
        // Fills the second at 1680 of its own: from here the first is gone.
        { 660, { 0.1f, 0.1f }, { 0.05f, 0.05f }, { 1.0f, 0.6f }, { 1.0f, 0.4f } },
        { 10, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.1f, 0.2f }, { 0.05f, 0.05f } },
    };
    for (const auto& p : pieces)
    {
        std::vector<float> l (static_cast<size_t> (p.length), p.output[0]), r (static_cast<size_t> (p.length), p.output[1]);
        LevelFigures input;
        input.channelPeaks[0] = p.inputPeaks[0];
        input.channelPeaks[1] = p.inputPeaks[1];
        const float* channels[] { l.data(), r.data() };
        meters.process (juce::dsp::AudioBlock<const float> (channels, 2, static_cast<size_t> (p.length)), input);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (readouts.inputPeak[c].load(), p.shownInput[c]) << &p - pieces << " channel " << c;
            EXPECT_EQ (readouts.outputPeak[c].load(), p.shownOutput[c]) << &p - pieces << " channel " << c;
        }
    }
}

/** The same programme in pieces of 48 samples and of 240 (both whole windows of 1680
    samples) shows the same peaks, width and balance at the end of every window. */
TEST (ChainMeters, ShowTheSameWhateverThePieces)
{
    struct Shown
    {
        float peaks[4], widthDb, balanceDb;
        bool operator== (const Shown& other) const
        {
            return std::equal (std::begin (peaks), std::end (peaks), std::begin (other.peaks)) && widthDb == other.widthDb
                   && balanceDb == other.balanceDb;
        }
    };
    const auto showAtWindowEnds = [] (int pieceLength)
    {
        constexpr int window = 1680;
        MeterReadouts readouts;
        ChainMeters meters (readouts);
        meters.prepare (StageSpec { 48000.0, pieceLength, 2 });
        juce::Random random (3);
        std::vector<Shown> shown;
        std::vector<float> l (static_cast<size_t> (pieceLength)), r (static_cast<size_t> (pieceLength));
        for (int played = 0; played < 6 * window; played += pieceLength)
        {
            for (int i = 0; i < pieceLength; ++i)
            {
                // Louder bursts on the left now and then.
                const float level = ((played + i) / 1000) % 3 == 0 ? 0.9f : 0.2f;
                l[static_cast<size_t> (i)] = level * (random.nextFloat() - 0.5f);
                r[static_cast<size_t> (i)] = 0.3f * (random.nextFloat() - 0.5f);
            }
            const float* channels[] { l.data(), r.data() };
            meters.process (juce::dsp::AudioBlock<const float> (channels, 2, static_cast<size_t> (pieceLength)),
                            zarvek::bus::measureLevels (juce::dsp::AudioBlock<const float> (channels, 2, static_cast<size_t> (pieceLength))));
            if ((played + pieceLength) % window == 0)
                shown.push_back ({ { readouts.inputPeak[0].load(), readouts.inputPeak[1].load(), readouts.outputPeak[0].load(), readouts.outputPeak[1].load() },
                                   readouts.stereoWidthDb.load(), readouts.balanceDb.load() });
        }
        return shown;
    };
    const auto inSmallPieces = showAtWindowEnds (48);
    ASSERT_EQ (inSmallPieces.size(), 6u);
    EXPECT_TRUE (inSmallPieces == showAtWindowEnds (240));
}

/** Blocks louder than +30 LUFS land in the top bin rather than outside the histogram. */
TEST (LoudnessMeter, BlocksLouderThanTheHistogramLandInTheTopBin)
{
    LoudnessMeter meter;
    meter.prepare (StageSpec { 1000.0, 64, 2 });
    for (int i = 0; i < 1000; ++i)
        meter.pushSample (1.0e5); // +49.3 LUFS
    EXPECT_TRUE (meter.takeIntegratedChange());
    EXPECT_EQ (meter.computeIntegrated(), LoudnessMeter::loudestLufs);
    EXPECT_EQ (meter.momentary(), LoudnessMeter::loudestLufs);
}

/** Short-term loudness covers the last 3 s and moves on every 100 ms step: at
    1 kHz a steady energy of 0.01 reads 10 log10 (0.01) - 0.691 = -20.691 LUFS
    from 3,000 samples on, -100 before; after a step of the energy to 0.1 the
    reading holds until the step ends and then rises by a thirtieth of the change. */
TEST (LoudnessMeter, ShortTermCoversThreeSecondsAndMovesEveryStep)
{
    LoudnessMeter meter;
    meter.prepare (StageSpec { 1000.0, 64, 2 });
    for (int i = 0; i < 2999; ++i)
        meter.pushSample (0.01);
    EXPECT_EQ (meter.shortTerm(), LoudnessMeter::silenceLufs);
    meter.pushSample (0.01);
    EXPECT_NEAR (meter.shortTerm(), -20.691f, 1.0e-4f);

    for (int i = 0; i < 99; ++i)
        meter.pushSample (0.1);
    EXPECT_NEAR (meter.shortTerm(), -20.691f, 1.0e-4f);
    meter.pushSample (0.1);
    EXPECT_NEAR (meter.shortTerm(), 10.0f * std::log10 ((29.0f * 0.01f + 0.1f) / 30.0f) - 0.691f, 1.0e-4f);
}

TEST (LoudnessMeter, EnergiesThatAreNotNumbersCountAsSilence)
{
    LoudnessMeter meter;
    meter.prepare (StageSpec { 1000.0, 64, 2 });
    for (int i = 0; i < 400; ++i)
        meter.pushSample (i % 2 == 0 ? std::nan ("") : -1.0);
    EXPECT_EQ (meter.momentary(), LoudnessMeter::silenceLufs);
}
} // namespace
