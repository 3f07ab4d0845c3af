/*
 * Runs signals through a container that lets a model work at its own sample rate inside a host
 * running at another. The constructor takes the native rate, prepare takes the host rate and
 * largest block, and process then hands the model callback converted frames and returns as many
 * host samples as it was given. Because both conversions need samples from ahead, the output
 * starts with a fixed delay, which getPrimingSamples reports in host samples. Blocks the container
 * cannot take come out silent and raise a flag that the next prepare clears.
 */
#include "modelhost/ResamplingContainer.h"
#include "tools/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A model that changes nothing, so whatever differs between input and output comes from the
// container. It handles one channel, as do the signals in these tests.
const zarvek::ResamplingContainer::ModelCallback identity = [] (float** in, float** out, int frames)
{
    std::copy (in[0], in[0] + frames, out[0]);
};

/** Runs a signal through the container in blocks whose lengths cycle through the given list. */
std::vector<float> runInBlocks (zarvek::ResamplingContainer& container, const std::vector<float>& input,
                                const std::vector<int>& blockLengths, const zarvek::ResamplingContainer::ModelCallback& model = identity)
{
    std::vector<float> output (input.size());
    std::size_t position = 0;

    for (std::size_t block = 0; position < input.size(); ++block)
    {
        // The last block is cut to what is left, so the output has exactly the length of the input
        // whatever the list of lengths.
        const auto length = std::min<std::size_t> (static_cast<std::size_t> (blockLengths[block % blockLengths.size()]), input.size() - position);
        const float* in[] = { input.data() + position };
        float* out[] = { output.data() + position };
        container.process (in, out, static_cast<int> (length), model);
        position += length;
    }

    return output;
}

std::vector<float> sine (double frequency, double rate, float amplitude, std::size_t length)
{
    std::vector<float> signal (length);
    // The phase is computed in double from the index and only the result is narrowed, so no error
    // builds up along the signal.
    for (std::size_t i = 0; i < length; ++i)
        signal[i] = amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * frequency * static_cast<double> (i) / rate));
    return signal;
}

struct LatencyCase
{
    double hostRate, nativeRate;
    int primingSamples;
};

// The numbers agree with the half lengths of both filters, counted in host samples, plus one. For
// 96000 around 48000 that is 80 on the way in, 12 * 2 = 24 on the way back, and 1: 105. For 44100
// around 48000 it is 12 + 73 * 147 / 160 = 79.07, which becomes 80.
const LatencyCase latencyCases[] = {
    { 48000, 48000, 25 },
    { 44100, 48000, 80 },
    { 48000, 96000, 53 },
    { 96000, 48000, 105 },
    { 192000, 48000, 209 },
    { 768000, 96000, 417 },
    { 768000, 48000, 833 },
};

TEST (ResamplingContainer, PrimesToTheLatencyOfEachRatePair)
{
    for (const auto& c : latencyCases)
    {
        zarvek::ResamplingContainer container (c.nativeRate);
        container.prepare (c.hostRate, 512);
        EXPECT_EQ (container.getPrimingSamples(), c.primingSamples) << c.hostRate << " -> " << c.nativeRate;
    }
}

TEST (ResamplingContainer, SizesTheModelBlockForTheRatio)
{
    zarvek::ResamplingContainer container (48000);
    container.prepare (44100, 512);
    // 512 host samples at 44100 last as long as 557.28 at 48000, and a part of a frame needs a
    // whole one, hence 558. At 192000 the division is exact: 512 / 4 = 128.
    EXPECT_EQ (container.getMaxModelBlock(), 558);

    container.prepare (192000, 512);
    EXPECT_EQ (container.getMaxModelBlock(), 128);
}

TEST (ResamplingContainer, ToneReturnsAtItsLevelAfterExactlyTheReportedDelay)
{
    struct ToneCase
    {
        double hostRate, nativeRate;
    };
    const ToneCase cases[] = { { 44100, 48000 }, { 48000, 96000 }, { 96000, 48000 }, { 192000, 48000 },
                               { 768000, 96000 }, { 768000, 48000 }, { 8000, 96000 }, { 47999, 48000 }, { 48000, 48000 } };
    constexpr float amplitude = 0.5f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hostRate) + " -> " + std::to_string (c.nativeRate));
        zarvek::ResamplingContainer container (c.nativeRate);
        container.prepare (c.hostRate, 512);
        const int delay = container.getPrimingSamples();

        // The length grows with the host rate so that the tone lasts at least 50 ms; the extra
        // 4000 samples keep a stretch to compare at 8000 Hz, where 50 ms is just 400 samples.
        const auto input = sine (1000.0, c.hostRate, amplitude, static_cast<std::size_t> (c.hostRate * 0.05) + 4000);
        // Uneven lengths, a single sample among them, make the conversion steps fall at changing
        // places within a block.
        const auto output = runInBlocks (container, input, { 512, 1, 100, 333 });
        // An overflow would silence a block, so it is ruled out first; otherwise the level check
        // below would fail for a misleading reason.
        ASSERT_FALSE (container.hasOverflowed());

        // Past the filters' settling, the output is the input shifted by the delay.
        double worst = 0.0, inputPower = 0.0, outputPower = 0.0;
        for (std::size_t i = static_cast<std::size_t> (delay) + 2000; i < output.size(); ++i)
        {
            // The delay is a whole number of host samples, so input and output can be compared
            // sample by sample without interpolation.
            const float expected = input[i - static_cast<std::size_t> (delay)];
            worst = std::max (worst, static_cast<double> (std::abs (output[i] - expected)));
            inputPower += static_cast<double> (expected) * expected;
            outputPower += static_cast<double> (output[i]) * output[i];
        }

        EXPECT_LT (worst, 1.0e-3 * amplitude);
        // The first bound limits the worst single sample to 0.0005; this one limits the level over
        // the whole stretch to 0.01 dB, which also catches a small, steady loss of gain.
        EXPECT_NEAR (10.0 * std::log10 (outputPower / inputPower), 0.0, 0.01);
    }
}

TEST (ResamplingContainer, RefusesBadRatesAndBlockSizes)
{
    struct RefusalCase
    {
        // The native rate comes first here, the other way round from LatencyCase and ToneCase.
        double nativeRate, hostRate;
        int block;
        const char* message;
    };
    const RefusalCase cases[] = {
        { 48000, 44100.5, 512, "Invalid SRC sample rate" },
        { 48000, 0.0, 512, "Invalid SRC sample rate" },
        { 48000, std::numeric_limits<double>::quiet_NaN(), 512, "Invalid SRC sample rate" },
        { 48000, 2'000'000.0, 512, "Invalid SRC sample rate" },
        { 48000.5, 48000, 512, "Invalid SRC sample rate" },
        { 48000, 44100, 0, "Invalid SRC maximum block size" },
        { 48000, 44100, 1'048'577, "Invalid SRC maximum block size" },
    };

    for (const auto& c : cases)
    {
        // Built outside the try block: the constructor must accept 48000.5, and the refusal has to
        // come from prepare.
        zarvek::ResamplingContainer container (c.nativeRate);
        try
        {
            container.prepare (c.hostRate, c.block);
            ADD_FAILURE() << "accepted " << c.hostRate << " / " << c.block;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), c.message);
        }
    }
}

TEST (ResamplingContainer, OversizedBlockGivesSilenceAndFlagsOverflow)
{
    zarvek::ResamplingContainer container (48000);
    container.prepare (44100, 64);

    // One sample more than was prepared for, with the output at 1.0 so that silence has to be
    // written and not merely left.
    std::vector<float> input (65, 0.5f), output (65, 1.0f);
    const float* in[] = { input.data() };
    float* out[] = { output.data() };

    // An empty block is valid: it writes nothing and does not count as an overflow.
    container.process (in, out, 0, identity);
    EXPECT_FALSE (container.hasOverflowed());
    EXPECT_EQ (output[0], 1.0f);

    // The whole block is silenced, not just the one sample beyond the limit.
    container.process (in, out, 65, identity);
    EXPECT_TRUE (container.hasOverflowed());
    for (const float sample : output)
        EXPECT_EQ (sample, 0.0f);

    container.prepare (44100, 64);
    EXPECT_FALSE (container.hasOverflowed());
}

TEST (ResamplingContainer, UnpreparedContainerGivesSilence)
{
    zarvek::ResamplingContainer container (48000);
    std::vector<float> input (8, 0.5f), output (8, 1.0f);
    const float* in[] = { input.data() };
    float* out[] = { output.data() };

    container.process (in, out, 8, identity);

    // Without prepare there is no block size to stay within, so even 8 samples count as an
    // overflow.
    EXPECT_TRUE (container.hasOverflowed());
    for (const float sample : output)
        EXPECT_EQ (sample, 0.0f);
}

TEST (ResamplingContainer, ModelRunsInChunksThatDoNotGrowWithTheBlock)
{
    for (const int hostBlock : { 300, 4096 })
        for (const auto& c : latencyCases)
        {
            zarvek::ResamplingContainer container (c.nativeRate);
            container.prepare (c.hostRate, hostBlock);
            // Starts again for each rate pair; the callback raises it through its reference each
            // time the model runs.
            int largest = 0;
            const zarvek::ResamplingContainer::ModelCallback measuring = [&largest] (float** in, float** out, int frames)
            {
                largest = std::max (largest, frames);
                std::copy (in[0], in[0] + frames, out[0]);
            };

            runInBlocks (container, std::vector<float> (40000, 0.25f), { hostBlock, hostBlock - 1, 17 }, measuring);

            EXPECT_FALSE (container.hasOverflowed());
            // Two limits apply and the smaller one wins: what the ratio can produce from one host
            // block, and the fixed chunk size. With host blocks of 4096 the chunk size keeps the
            // model's runs from growing along.
            EXPECT_LE (largest, std::min (container.getMaxModelBlock(), zarvek::ResamplingContainer::modelChunkFrames))
                << c.hostRate << " -> " << c.nativeRate << ", block " << hostBlock;
        }
}

TEST (ResamplingContainer, ProcessingDoesNotAllocate)
{
    zarvek::ResamplingContainer container (96000);
    container.prepare (44100, 256);
    const std::vector<float> input (256, 0.25f);
    std::vector<float> output (256);
    const float* in[] = { input.data() };
    float* out[] = { output.data() };

    // Counting starts after the container and the buffers exist. The callback passed below is
    // already a ModelCallback, so no lambda is converted inside the counted stretch.
    const zarvek::allocation::ScopedCount count;
    // Alternating long and short blocks varies how many frames are ready at each call, so the
    // count covers more than one steady pattern.
    for (int block = 0; block < 200; ++block)
        container.process (in, out, block % 2 == 0 ? 256 : 17, identity);
    EXPECT_EQ (count.count(), 0);
}

TEST (ResamplingContainer, PreparingAgainStartsFromSilence)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input (5000);
    for (auto& sample : input)
        sample = noise (random);

    zarvek::ResamplingContainer container (96000);
    container.prepare (44100, 256);
    const auto first = runInBlocks (container, input, { 256, 13 });

    container.prepare (44100, 256);
    // Compared to the bit: a sample left in a ring or filter by the first run would change the
    // start of the second.
    EXPECT_EQ (runInBlocks (container, input, { 256, 13 }), first);

    container.prepare (44100, 128);
    const int smallerBlockDelay = container.getPrimingSamples();
    zarvek::ResamplingContainer fresh (96000);
    fresh.prepare (44100, 128);
    EXPECT_EQ (smallerBlockDelay, fresh.getPrimingSamples());
    // After a smaller block size the container must equal one that never knew the larger, in delay
    // and in output, so nothing sized or filled for 256 may linger.
    EXPECT_EQ (runInBlocks (container, input, { 128 }), runInBlocks (fresh, input, { 128 }));
}
} // namespace
