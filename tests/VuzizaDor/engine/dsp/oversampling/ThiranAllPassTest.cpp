/*
 * Filters a stereo noise buffer in place with the all-pass and compares it, sample by sample, with
 * a reference delay line set to the same delay.
 */
#include "plugins/VuzizaDor/engine/dsp/oversampling/ThiranAllPass.h"
#include "support/audio/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
/** Across the all-pass's range, with the block cut in two, the samples are
    those of the framework's Thiran delay line, to the bit. */
TEST (ThiranAllPass, GivesTheFrameworkThiranDelayBits)
{
    constexpr int samples = 1000, cut = 333;
    const auto input = zarvek::test::stereoNoise (samples, 3, 0.8f);
    // The framework keeps its Thiran fraction from 0.618 up to 1.618; at 1.0 the coefficient (1 -
    // d) / (1 + d) is 0, a plain one-sample delay.
    for (const float delay : { 0.618f, 0.75f, 0.999f, 1.0f, 1.25f, 1.6179f })
    {
        SCOPED_TRACE (delay);
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> reference (4);
        reference.prepare ({ 48000.0, static_cast<juce::uint32> (samples), 2 });
        reference.setDelay (delay);
        zarvek::bus::ThiranAllPass allPass;
        allPass.setDelay (delay);
        allPass.reset();

        juce::AudioBuffer<float> output (input);
        for (int c = 0; c < 2; ++c)
        {
            allPass.process (c, output.getWritePointer (c), cut);
            // The remaining 667 samples need the state this channel's first call left; losing it
            // would show from sample 333.
            allPass.process (c, output.getWritePointer (c, cut), samples - cut);
            for (int i = 0; i < samples; ++i)
            {
                reference.pushSample (c, input.getSample (c, i));
                ASSERT_EQ (output.getSample (c, i), reference.popSample (c)) << c << " " << i;
            }
        }
    }
}
} // namespace
