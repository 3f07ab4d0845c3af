/*
 * Holds a streaming sample-rate converter to its contract: the shape of its filter, the rates it
 * refuses, and the exact bookkeeping between samples pushed in and samples ready to pull out. A
 * resampler is built for one rate pair and a block size, fed through push and drained through
 * pull, and may be rebased or reset between rounds. Input whose filter window is not yet complete
 * stays inside, so pull may return fewer samples than asked for. The stream tests lean on that:
 * they ask inputNeeded, drain until pull returns nothing, or compare one long push with many small
 * ones.
 */
#include "modelhost/RationalResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct ShapeCase
{
    double inputRate, outputRate;
    std::int64_t inStep, outStep;
    int halfTaps;
    bool exactPhases;
};

// The steps are the two rates divided by their greatest common divisor: 44100 and 48000 share 300,
// which leaves 147 and 160. In these cases the half length stays at 12 taps while the output rate
// is no lower than the input rate, and grows when the rate falls.
TEST (RationalResampler, ReducesTheRatioAndSizesTheFilter)
{
    const ShapeCase cases[] = {
        { 48000, 48000, 1, 1, 12, true },
        { 44100, 48000, 147, 160, 12, true },
        { 48000, 44100, 160, 147, 73, true },
        { 48000, 96000, 1, 2, 12, true },
        { 96000, 48000, 2, 1, 80, true },
        { 768000, 96000, 8, 1, 320, true },
        { 768000, 48000, 16, 1, 640, true },
        { 96000, 8000, 12, 1, 800, true },
        { 47999, 48000, 47999, 48000, 12, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.inputRate) + " -> " + std::to_string (c.outputRate));
        const zarvek::RationalResampler resampler (c.inputRate, c.outputRate, 512);

        EXPECT_EQ (resampler.getInStep(), c.inStep);
        EXPECT_EQ (resampler.getOutStep(), c.outStep);
        EXPECT_EQ (resampler.getHalfTaps(), c.halfTaps);
        EXPECT_EQ (resampler.getTaps(), 2 * c.halfTaps);
        EXPECT_EQ (resampler.hasExactPhases(), c.exactPhases);
        // Exact phases mean one filter row per output step, so 160 rows for 44100 to 48000. The
        // pair 47999 and 48000 shares no factor and would need 48000 rows; it gets a table of 2049
        // instead.
        EXPECT_EQ (resampler.getPhaseRows(), c.exactPhases ? c.outStep : 2049);
        // A lower bound, not the exact size: with 640 half taps the ring must hold at least 512 +
        // 2560 + 8 = 3080 samples.
        EXPECT_GE (resampler.getRingSize(), 512 + 4 * c.halfTaps + 8);
    }
}

TEST (RationalResampler, EveryPhaseHasUnityGain)
{
    const std::pair<double, double> pairs[] = { { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 }, { 47999, 48000 } };

    for (const auto& [input, output] : pairs)
    {
        const zarvek::RationalResampler resampler (input, output, 64);
        for (int row = 0; row < resampler.getPhaseRows(); ++row)
        {
            // If the rows summed to different values, a constant input would come out with a
            // ripple that follows the phase.
            double sum = 0.0;
            for (int j = 0; j < resampler.getTaps(); ++j)
                sum += resampler.getPhase (row)[j];
            ASSERT_NEAR (sum, 1.0, 1.0e-5) << input << " -> " << output << ", row " << row;
        }
    }
}

TEST (RationalResampler, RefusesRatesThatAreNotWholeOrOutOfRange)
{
    // NaN fails every ordered comparison, so a plain range check can let it through; 44100.5 is in
    // range but not whole, and 1000001 is one past the limit.
    const double badRates[] = { 0.0, -48000.0, 0.5, 44100.5, 1'000'001.0,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };

    for (const double rate : badRates)
    {
        for (const bool asInput : { true, false })
        {
            try
            {
                zarvek::RationalResampler (asInput ? rate : 48000.0, asInput ? 48000.0 : rate, 512);
                // Reached only if the constructor did not throw. The failure is recorded without
                // leaving the test, so the remaining rates still run.
                ADD_FAILURE() << "accepted " << rate;
            }
            catch (const std::invalid_argument& e)
            {
                EXPECT_STREQ (e.what(), "SRC requires positive integer sample rates up to 1 MHz");
            }
        }
    }
}

TEST (RationalResampler, RefusesRatiosBeyondThirtyTwo)
{
    // 33 * 8000 is 264000, well below 1 MHz, so it is the ratio that is refused here and not the
    // rate.
    EXPECT_THROW (zarvek::RationalResampler (33 * 8000, 8000, 512), std::invalid_argument);
    EXPECT_THROW (zarvek::RationalResampler (8000, 33 * 8000, 512), std::invalid_argument);
    EXPECT_NO_THROW (zarvek::RationalResampler (32 * 8000, 8000, 512));
}

TEST (RationalResampler, EqualRatesPassTheFirstSamplesThroughUnchanged)
{
    // The first outputs read a window that starts before input sample 0.
    zarvek::RationalResampler resampler (48000, 48000, 64);
    std::vector<float> input (64);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (i + 1);

    const float* in[] = { input.data() };
    resampler.push (in, static_cast<std::int64_t> (input.size()));

    // Filled with -1 so that a sample pull claims but never writes cannot pass for a correct one.
    std::vector<float> output (64, -1.0f);
    float* out[] = { output.data() };
    const auto pulled = resampler.pull (out, 64);

    // Each output needs 12 input samples beyond its own position: with samples 0 to 63 pushed,
    // output 51 is the last that can be formed, which makes 52.
    ASSERT_EQ (pulled, 64 - 12);
    for (int i = 0; i < pulled; ++i)
        EXPECT_NEAR (output[static_cast<std::size_t> (i)], input[static_cast<std::size_t> (i)], 1.0e-4f) << i;
}

TEST (RationalResampler, InputNeededIsExactlyWhatPullRequires)
{
    const std::pair<double, double> pairs[] = { { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 }, { 47999, 48000 } };

    for (const auto& [inputRate, outputRate] : pairs)
    {
        zarvek::RationalResampler resampler (inputRate, outputRate, 4096);
        std::vector<float> silence (4096, 0.0f), output (4096);
        const float* in[] = { silence.data() };
        float* out[] = { output.data() };

        for (const std::int64_t wanted : { 1, 7, 100 })
        {
            // The same resampler serves all three requests, so the later ones are asked from the
            // middle of a stream, with input already held.
            const auto needed = resampler.inputNeeded (wanted);
            ASSERT_GT (needed, 0);
            // Stopping one sample short must leave a need of exactly one; an estimate that rounds
            // up would show here.
            resampler.push (in, needed - 1);
            EXPECT_EQ (resampler.inputNeeded (wanted), 1) << inputRate << " -> " << outputRate;

            resampler.push (in, 1);
            EXPECT_EQ (resampler.inputNeeded (wanted), 0);
            // Pulling with the full capacity takes whatever is ready, so the next request starts
            // with nothing left over from this one.
            EXPECT_GE (resampler.pull (out, 4096), wanted);
        }
        EXPECT_EQ (resampler.inputNeeded (0), 0);
    }
}

/** Runs the whole input through in random pieces, rebasing as a container does. */
std::vector<float> convertInPieces (zarvek::RationalResampler& resampler, const std::vector<float>& input, int maxPiece, std::mt19937& random)
{
    std::vector<float> result, scratch (static_cast<std::size_t> (4 * maxPiece + 64));
    float* out[] = { scratch.data() };
    std::uniform_int_distribution<int> pieceLength (1, maxPiece);

    for (std::size_t position = 0; position < input.size();)
    {
        const auto length = std::min<std::size_t> (static_cast<std::size_t> (pieceLength (random)), input.size() - position);
        const float* in[] = { input.data() + position };
        resampler.push (in, static_cast<std::int64_t> (length));
        position += length;

        // One pull may not empty the resampler. At 8000 to 96000 a piece of 16 samples yields
        // about 192, more than the 128 that scratch holds for maxPiece 16, so the loop runs until
        // pull returns 0.
        for (std::int64_t got; (got = resampler.pull (out, static_cast<std::int64_t> (scratch.size()))) > 0;)
            result.insert (result.end(), scratch.begin(), scratch.begin() + got);

        resampler.rebase();
    }

    return result;
}

TEST (RationalResampler, OutputDoesNotDependOnHowTheInputIsCut)
{
    // A small ring wraps and rebases many times over the stream.
    const std::pair<double, double> pairs[] = { { 44100, 48000 }, { 48000, 44100 }, { 192000, 48000 }, { 47999, 48000 }, { 8000, 96000 } };
    // The generator goes on from the noise to the piece lengths and from pair to pair, so each
    // pair is cut differently, yet a run can be repeated.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input (30000);
    for (auto& sample : input)
        sample = noise (random);

    for (const auto& [inputRate, outputRate] : pairs)
    {
        zarvek::RationalResampler whole (inputRate, outputRate, static_cast<std::int64_t> (input.size()));
        // Room for 16 outputs per input; the steepest pair here, 8000 to 96000, needs 12.
        std::vector<float> expected (input.size() * 16);
        const float* in[] = { input.data() };
        float* out[] = { expected.data() };
        whole.push (in, static_cast<std::int64_t> (input.size()));
        expected.resize (static_cast<std::size_t> (whole.pull (out, static_cast<std::int64_t> (expected.size()))));

        zarvek::RationalResampler pieces (inputRate, outputRate, 16);
        const auto actual = convertInPieces (pieces, input, 16, random);

        ASSERT_EQ (actual.size(), expected.size()) << inputRate << " -> " << outputRate;
        // Exact equality is intended: the same taps must meet the same samples in the same order
        // wherever the ring happens to wrap.
        for (std::size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << inputRate << " -> " << outputRate << " at " << i;
    }
}

TEST (RationalResampler, ResetForgetsThePast)
{
    zarvek::RationalResampler resampler (44100, 48000, 256);
    std::vector<float> loud (256, 1.0f), silence (256, 0.0f), output (512);
    const float* loudIn[] = { loud.data() };
    const float* silentIn[] = { silence.data() };
    float* out[] = { output.data() };

    resampler.push (loudIn, 256);
    resampler.pull (out, 512);
    resampler.reset();
    resampler.push (silentIn, 256);
    const auto got = resampler.pull (out, 512);

    ASSERT_GT (got, 0);
    // Exactly zero, since a single leftover 1.0 under a nonzero tap would show.
    for (std::int64_t i = 0; i < got; ++i)
        EXPECT_EQ (output[static_cast<std::size_t> (i)], 0.0f);
}
} // namespace
