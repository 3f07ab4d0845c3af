/*
 * Holds Fir256 to giving the same result as a pass up and down through the kernel oversampler, for
 * one, two and three stages. Each test designs a filter for a channel count, a block length and a
 * stage count, filters a buffer in place and compares it with the oversampler, another filter or
 * the untouched input. The filter has to carry its history from block to block, so runInBlocks can
 * cut the signal unevenly without changing the result.
 */
#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::pre::Fir256;
using zarvek::pre::makeKernelOversampler;

juce::AudioBuffer<float> noise (int channels, int length)
{
    // The fixed seed gives the same samples on every run and for every call of the same shape,
    // from -0.5 to just under 0.5.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

/** Runs `fir` over `input` in blocks of the given sizes, cycling through them. */
juce::AudioBuffer<float> runInBlocks (Fir256& fir, const juce::AudioBuffer<float>& input, std::initializer_list<int> sizes)
{
    juce::AudioBuffer<float> output (input);
    int start = 0;
    // Starts over at the end of the list, which therefore needs at least one positive size. The
    // sizes 100, 7, 33, 64 and 1 add up to 205, so 4000 samples take 19 rounds (3895), then a
    // block of 100 and one of 7 cut down to 5.
    for (auto size = sizes.begin(); start < output.getNumSamples(); ++size)
    {
        if (size == sizes.end())
            size = sizes.begin();
        const int length = juce::jmin (*size, output.getNumSamples() - start);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        fir.process (view);
        start += length;
    }
    return output;
}

class Fir256Stages : public testing::TestWithParam<int>
{
};

TEST_P (Fir256Stages, ImpulseGivesTheOversamplersResponse)
{
    Fir256 fir;
    fir.design (1, 256, GetParam());

    juce::AudioBuffer<float> impulse (1, 256);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    juce::AudioBuffer<float> probe (impulse);

    fir.process (impulse);

    const auto oversampler = makeKernelOversampler (1, GetParam(), 256);
    juce::dsp::AudioBlock<float> block (probe);
    oversampler->processSamplesUp (block);
    oversampler->processSamplesDown (block);

    for (int n = 0; n < 256; ++n)
        ASSERT_FLOAT_EQ (impulse.getSample (0, n), probe.getSample (0, n)) << n;
    // The coefficients are stored back to front: the last one is the first sample of the response.
    EXPECT_EQ (fir.getCoefficients()[255], probe.getSample (0, 0));
}

/** A signal through the FIR lines up with the same signal up and down through
    the kernel oversampler, whatever the block sizes. */
TEST_P (Fir256Stages, MatchesAPassThroughTheOversampler)
{
    constexpr int blockSize = 100;
    constexpr int length = 4000;
    const auto input = noise (2, length);

    Fir256 fir;
    fir.design (2, blockSize, GetParam());
    const auto filtered = runInBlocks (fir, input, { 100, 7, 33, 64, 1 });

    auto oversampler = makeKernelOversampler (2, GetParam(), blockSize);
    juce::AudioBuffer<float> reference (input);
    // No block is shortened here, so the length has to be a multiple of blockSize: 4000 is 40
    // blocks of 100.
    for (int start = 0; start < length; start += blockSize)
    {
        juce::dsp::AudioBlock<float> block (reference.getArrayOfWritePointers(), 2, static_cast<size_t> (start), blockSize);
        oversampler->processSamplesUp (block);
        oversampler->processSamplesDown (block);
    }

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < length; ++n)
            ASSERT_NEAR (filtered.getSample (c, n), reference.getSample (c, n), 2.0e-4f) << c << " " << n;
}

INSTANTIATE_TEST_SUITE_P (OneTwoThreeStages, Fir256Stages, testing::Values (1, 2, 3));

TEST (Fir256, BlocksLongerThanDesignedRunInChunks)
{
    const auto input = noise (1, 1000);

    Fir256 small, large;
    // 1000 samples are 15 blocks of 64 and 40 left over, so one call hands this filter far more
    // than it was designed for. The comparison is exact: splitting the work must not change even
    // the rounding.
    small.design (1, 64, 3);
    large.design (1, 1000, 3);

    const auto chunked = runInBlocks (small, input, { 1000 });
    const auto whole = runInBlocks (large, input, { 1000 });

    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (chunked.getSample (0, n), whole.getSample (0, n)) << n;
}

TEST (Fir256, LeavesChannelsBeyondTheDesignedCountAlone)
{
    Fir256 fir;
    fir.design (1, 64, 3);
    auto buffer = noise (2, 64);
    const juce::AudioBuffer<float> before (buffer);

    fir.process (buffer);

    for (int n = 0; n < 64; ++n)
        ASSERT_EQ (buffer.getSample (1, n), before.getSample (1, n));
}
} // namespace
