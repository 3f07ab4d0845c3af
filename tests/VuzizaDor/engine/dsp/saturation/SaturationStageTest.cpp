#include "plugins/VuzizaDor/engine/dsp/saturation/BreatheGainComputer.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/BusSaturator.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/SaturationStage.h"
#include "plugins/shared/dsp/Shaping.h"
#include "support/audio/Signals.h"

#include "../SteadyPiece.h"

#include <gtest/gtest.h>

#include <vector>


namespace
{
using zarvek::StageSpec;
using zarvek::bus::BreatheGainComputer;
using zarvek::bus::BusSaturator;
using zarvek::bus::SaturationStage;

constexpr int block = 256;

juce::AudioBuffer<float> noise (int samples, float level = 0.5f) { return zarvek::test::stereoNoise (samples, 5, level); }

juce::AudioBuffer<float> render (SaturationStage& stage, const juce::AudioBuffer<float>& input, float drive, float load, float position,
                                  float consoleLoad = 0.0f)
{
    juce::AudioBuffer<float> output (input);
    for (int start = 0; start < output.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, std::min (block, output.getNumSamples() - start));
        stage.process (part, zarvek::test::SteadyPiece { drive, load, position, consoleLoad });
    }
    return output;
}

/** "drive" 0 and no console load: the saturator is left out, the blend is 0 and
    the stage gives the input delayed by its 61 samples, bit for bit. */
TEST (SaturationStage, AtRestTheInputIsDelayedBySixtyOneSamples)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SaturationStage stage;
        stage.prepare (StageSpec { rate, block, 2 });
        EXPECT_EQ (stage.getLatency(), 61.0f);

        const auto input = noise (4 * block);
        const auto output = render (stage, input, 0.0f, 0.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), i >= 61 ? input.getSample (c, i - 61) : 0.0f) << rate << " " << i;
    }
}

/** Driven hard at every character, the output stays bounded and finite, and
    the stage adds the drive's make-up of up to +2.4 dB rather than shrinking the level. */
TEST (SaturationStage, DrivenHardTheOutputStaysBounded)
{
    for (const float position : { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f })
    {
        SaturationStage stage;
        stage.prepare (StageSpec { 48000.0, block, 2 });
        stage.setBreatheDepth (0.35f);
        const auto output = render (stage, noise (48000, 4.0f), 1.0f, 1.0f, position, 1.0f);
        EXPECT_LE (output.getMagnitude (0, output.getNumSamples()), 8.0f * std::pow (10.0f, 2.4f / 20.0f)) << position;
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (1, i))) << position;
    }
}

/** The parameter record for a worked setting: drive 100 % (driveHigh 1) and
    E = 0.5 at IRON: G = min (0.34 + 0.18, 1) = 0.52, F = min (0.17 + 0.52, 1) = 0.69,
    s(F) = 0.69^2 (3 - 1.38) = 0.7713, in +12.34 dB, out -2.31 dB. */
TEST (BusSaturator, ParametersForAWorkedSetting)
{
    const auto p = zarvek::bus::makeSaturatorParams (1.0f, 1.0f, 0.5f, 1.0f, 1.0);
    EXPECT_NEAR (p.satDrive, 0.52f, 1.0e-6f);
    EXPECT_NEAR (p.push, 0.69f, 1.0e-6f);
    EXPECT_NEAR (20.0f * std::log10 (p.inGain), 12.34f, 0.01f);
    EXPECT_NEAR (20.0f * std::log10 (p.outGain), -2.31f, 0.01f);
    EXPECT_FLOAT_EQ (p.shape, 1.24f);
    EXPECT_FLOAT_EQ (p.bias, 0.032f);
    EXPECT_NEAR (p.biasOut, std::tanh (1.24f * 0.032f), 1.0e-7f);
    EXPECT_NEAR (p.smooth, 0.0042f, 1.0e-7f);

    // At 96 kHz the follower's weight per sample is the 48 kHz one spread over two samples.
    const auto at96 = zarvek::bus::makeSaturatorParams (1.0f, 1.0f, 0.5f, 1.0f, 0.5);
    EXPECT_NEAR (at96.smooth, 1.0f - std::sqrt (1.0f - 0.0042f), 1.0e-7f);
}

/** The slope term compares each sample with the one rate / 48 kHz samples
    before it: on a ramp it grows with that span (IRON's slope weight 0.065 at
    every rate, so the difference of two outputs shows it). */
TEST (BusSaturator, SlopeSpanFollowsTheHostRate)
{
    struct Case { double rate; float span; };
    const Case cases[] = { { 48000.0, 1.0f }, { 96000.0, 2.0f }, { 44100.0, 0.91875f } };
    for (const auto& c : cases)
    {
        const auto outputOnRamp = [&] (float step)
        {
            BusSaturator saturator;
            saturator.prepare (StageSpec { c.rate, block, 2 });
            const auto params = zarvek::bus::makeSaturatorParams (0.5f, 0.0f, 0.0f, 1.0f, 48000.0 / c.rate);
            saturator.setCourse (params, params);
            float y = 0.0f;
            for (int i = 0; i < 8; ++i)
                y = saturator.saturateSample (step * static_cast<float> (i), 0, 1.0f, saturator.getEndShaping());
            return y;
        };
        // Two ramps ending on the same sample differ in the slope term only...
        // ...and in the follower, which the load of 0 leaves out of the output.
        const float steep = outputOnRamp (0.01f);
        const float flat = outputOnRamp (0.0f);
        const auto params = zarvek::bus::makeSaturatorParams (0.5f, 0.0f, 0.0f, 1.0f, 48000.0 / c.rate);
        const float last = 0.07f;
        const float shaped = (std::tanh ((last * params.inGain + params.bias) * params.shape) - params.biasOut) / params.shape * params.outGain;
        EXPECT_NEAR (steep - shaped, 0.065f * 0.01f * c.span, 2.0e-6f) << c.rate;
        EXPECT_EQ (flat, 0.0f) << c.rate;
    }
}

/** DEEP breathe with a loud programme and full console load: the gain sinks to
    its floor of 0.65. */
/** A block runs its tanh in vectors first: each character and push, steady
    or moving from one setting to another over the hop, with and without
    breathe gains, gives to the bit what the saturator gives sample by sample,
    its followers and slope history included. */
TEST (BusSaturator, ABlockGivesTheSampleBySampleBits)
{
    struct Setting
    {
        float drive, driveHigh, load, position;
    };
    struct Case
    {
        const char* what;
        Setting start, end;
        bool breathing;
    };
    constexpr Setting open { 0.2f, 0.0f, 0.1f, 0.0f }, iron { 0.6f, 0.0f, 0.8f, 1.0f }, punch { 1.0f, 1.0f, 0.5f, 2.0f },
        between { 0.9f, 0.6f, 0.3f, 1.4f };
    const Case cases[] = {
        { "OPEN, light", open, open, false },
        { "IRON, loaded", iron, iron, false },
        { "PUNCH, pushed", punch, punch, false },
        { "between IRON and PUNCH", between, between, false },
        { "OPEN moving to PUNCH", open, punch, false },
        { "IRON moving to OPEN", iron, open, false },
        { "IRON, breathing", iron, iron, true },
        { "PUNCH moving to IRON, breathing", punch, iron, true },
    };
    const auto input = noise (1024, 1.5f);
    const int n = input.getNumSamples();
    // The piece starts inside a longer hop, so the shaping is not yet at its end.
    constexpr int first = 100, cut = 300;
    const int hopLength = first + n + 200;
    std::vector<float> gains (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        gains[static_cast<size_t> (i)] = 1.0f - 0.35f * static_cast<float> (i % 97) / 97.0f;

    const auto paramsOf = [] (const Setting& s) { return zarvek::bus::makeSaturatorParams (s.drive, s.driveHigh, s.load, s.position, 1.0); };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        BusSaturator inBlocks, oneByOne;
        for (auto* saturator : { &inBlocks, &oneByOne })
        {
            saturator->prepare (StageSpec { 48000.0, block, 2 });
            saturator->setCourse (paramsOf (test.start), paramsOf (test.end));
        }
        const float* breatheGains = test.breathing ? gains.data() : nullptr;
        juce::AudioBuffer<float> blocks (input);
        juce::AudioBuffer<float> scratch (2, n);
        // Two blocks of different lengths: the followers carry over.
        for (const int start : { 0, cut })
        {
            float* samples[] = { blocks.getWritePointer (0, start), blocks.getWritePointer (1, start) };
            const int length = start == 0 ? cut : n - cut;
            inBlocks.saturateBlock (samples, 2, length, first + start, hopLength, breatheGains == nullptr ? nullptr : breatheGains + start,
                                    scratch.getArrayOfWritePointers());
        }
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < n; ++i)
            {
                const float gain = test.breathing ? gains[static_cast<size_t> (i)] : 1.0f;
                ASSERT_EQ (blocks.getSample (c, i), oneByOne.saturateSample (input.getSample (c, i), c, gain, oneByOne.shapingAt (first + i, hopLength)))
                    << c << " " << i;
            }
        }
    }
}

TEST (BreatheGainComputer, DeepBreatheOnAFullProgrammeReachesTheFloor)
{
    BreatheGainComputer breathe;
    breathe.prepare (StageSpec { 48000.0, block, 2 });
    breathe.setDepthTarget (0.35f);
    breathe.setLoadInput (1.0f);
    float gain = 1.0f;
    for (int i = 0; i < 4 * 48000 * 2; ++i)
        gain = breathe.nextGain (8.0f, 8.0f);
    // envelope -> min (0.08 + 8 / 8.25, 1) = 1, gain 1 - 0.35 = 0.65
    EXPECT_NEAR (gain, 0.65f, 1.0e-4f);
}

/** A depth chosen before the preparation is there from the first sample, with
    no ramp: the computer gives what one that ramped to it over silence gives. */
TEST (BreatheGainComputer, ADepthChosenBeforehandIsThereFromTheFirstSample)
{
    BreatheGainComputer chosen;
    chosen.setDepthTarget (0.35f);
    chosen.prepare (StageSpec { 48000.0, block, 2 });

    BreatheGainComputer ramped;
    ramped.prepare (StageSpec { 48000.0, block, 2 });
    ramped.setDepthTarget (0.35f);
    for (int i = 0; i < 9600; ++i)
        ramped.nextGain (0.0f, 0.0f);

    for (int i = 0; i < 48000; ++i)
    {
        const float x = std::sin (0.01f * static_cast<float> (i));
        ASSERT_EQ (chosen.nextGain (x, -x), ramped.nextGain (x, -x)) << i;
    }
}

/** OFF idles: gain 1 and no state change. Switching to SOFT ramps the depth over
    50 ms (9,600 oversampled samples at 48 kHz); back to OFF it ramps down and
    idles again, starting afresh the next time. */
TEST (BreatheGainComputer, DepthRampsInAndOutAndThenIdles)
{
    BreatheGainComputer breathe;
    breathe.prepare (StageSpec { 48000.0, block, 2 });
    EXPECT_FALSE (breathe.isActive());
    EXPECT_EQ (breathe.nextGain (1.0f, 1.0f), 1.0f);

    breathe.setDepthTarget (0.1f);
    for (int i = 0; i < 9599; ++i)
        breathe.nextGain (1.0f, 1.0f);
    EXPECT_TRUE (breathe.isActive());
    const float soft = breathe.nextGain (1.0f, 1.0f);
    EXPECT_LT (soft, 1.0f);
    EXPECT_GE (soft, 0.9f);

    breathe.setDepthTarget (0.0f);
    for (int i = 0; i < 9600; ++i)
        breathe.nextGain (1.0f, 1.0f);
    EXPECT_FALSE (breathe.isActive());
    EXPECT_EQ (breathe.nextGain (1.0f, 1.0f), 1.0f);

    // Afresh: the first gain after a new ramp starts is that of a prepared computer.
    BreatheGainComputer fresh;
    fresh.prepare (StageSpec { 48000.0, block, 2 });
    fresh.setDepthTarget (0.35f);
    breathe.setDepthTarget (0.35f);
    EXPECT_EQ (breathe.nextGain (2.0f, 1.0f), fresh.nextGain (2.0f, 1.0f));
}
} // namespace
