/*
 * Holds the ring delay to juce's linear-interpolating delay line, which serves as the reference.
 * Two rings get the same noise as the reference, one a sample at a time and one in blocks of
 * varying length, and each output must equal the reference's exactly. A separate small case runs a
 * block whose input and output are the same memory.
 */
#include "plugins/shared/dsp/RingDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
using zarvek::RingDelay;

struct DelayCase
{
    float delay;
    int maximumDelay;
};

class RingDelayCases : public testing::TestWithParam<DelayCase>
{
};

/** The ring must give what juce's linear-interpolating DelayLine gives, bit for bit,
    whether fed sample by sample or in blocks, across resets. */
TEST_P (RingDelayCases, MatchesJuceDelayLineBitForBit)
{
    constexpr int channels = 2;
    constexpr int length = 3000;
    const auto [delay, maximumDelay] = GetParam();

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference;
    reference.setMaximumDelayInSamples (maximumDelay);
    reference.prepare ({ 48000.0, 512, channels });
    reference.setDelay (delay);

    RingDelay bySample, byBlock;
    for (auto* ring : { &bySample, &byBlock })
    {
        ring->prepare (channels, maximumDelay);
        ring->setDelay (delay);
    }
    // Also covers a delay above the maximum (5000 with 600): the ring must limit it as the
    // reference does.
    ASSERT_EQ (bySample.getDelay(), reference.getDelay());

    juce::Random random (3);
    for (int round = 0; round < 2; ++round)
    {
        // Each channel runs to its end before the next starts, so channels need their own
        // positions.
        for (int c = 0; c < channels; ++c)
        {
            std::vector<float> input (length), blockOutput (length);
            for (auto& x : input)
                x = random.nextFloat() * 2.0f - 1.0f;

            // Sizes go 1, 4, 13, 40, 121, 364, 59 and so on, never above 517; start advances by
            // the old size before the next is worked out.
            for (int start = 0, size = 1; start < length; start += size, size = size * 3 % 517 + 1)
            {
                const int count = std::min (size, length - start);
                byBlock.process (c, input.data() + start, blockOutput.data() + start, count);
            }

            for (int i = 0; i < length; ++i)
            {
                // Pushed before it is popped, so a delay of 0 returns the current sample.
                reference.pushSample (c, input[(size_t) i]);
                const float expected = reference.popSample (c);
                ASSERT_EQ (bySample.processSample (c, input[(size_t) i]), expected) << "channel " << c << " sample " << i;
                ASSERT_EQ (blockOutput[(size_t) i], expected) << "channel " << c << " sample " << i;
            }
        }

        // The second round's noise differs; samples left in a ring would show against the cleared
        // reference.
        reference.reset();
        bySample.reset();
        byBlock.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, RingDelayCases,
                          testing::Values (DelayCase { 0.0f, 1 }, DelayCase { 1.0f, 1 }, DelayCase { 37.0f, 2048 },
                                           DelayCase { 37.25f, 2048 }, DelayCase { 511.5f, 512 }, DelayCase { 2047.0f, 2048 },
                                           DelayCase { 5000.0f, 600 }));

TEST (RingDelay, ProcessesInPlace)
{
    RingDelay delay;
    delay.prepare (1, 8);
    delay.setDelay (2.0f);
    float samples[] { 1.0f, 2.0f, 3.0f, 4.0f };
    delay.process (0, samples, samples, 4);
    EXPECT_EQ (samples[0], 0.0f);
    EXPECT_EQ (samples[1], 0.0f);
    EXPECT_EQ (samples[2], 1.0f);
    EXPECT_EQ (samples[3], 2.0f);
}
} // namespace
