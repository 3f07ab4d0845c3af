#include "plugins/VuzizaDor/engine/dsp/oversampling/BusOversampler.h"
#include "plugins/VuzizaDor/engine/dsp/oversampling/HalfBandOversampler.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::BusOversampler;
using zarvek::bus::HalfBandOversampler;

struct DesignCase
{
    float width, attenuationDb;
    int order, half, evenTaps;
};

/** The four designs of the bus's 4x path, as the framework's equiripple method makes them. */
TEST (HalfBandFilter, DesignsHaveTheOrdersTheBusIsBuiltFor)
{
    const DesignCase cases[] = {
        { 0.05f, -90.0f, 118, 59, 30 },
        { 0.06f, -75.0f, 78, 39, 20 },
        { 0.1f, -80.0f, 50, 25, 13 },
        { 0.12f, -65.0f, 34, 17, 9 },
    };
    for (const auto& c : cases)
    {
        const auto filter = zarvek::bus::HalfBandFilter::design (c.width, c.attenuationDb);
        EXPECT_EQ (filter.order, c.order) << c.width;
        EXPECT_EQ (filter.half, c.half) << c.width;
        EXPECT_EQ (static_cast<int> (filter.evenTaps.size()), c.evenTaps) << c.width;
        EXPECT_NEAR (filter.centre, 0.5f, 1.0e-3f) << c.width;
    }
}

/** Up and down through one stage, an impulse comes out (up order + down order) / 4
    samples later, symmetric about that sample (linear phase), with unity gain at DC. */
TEST (HalfBandOversampler, AnImpulseComesOutDelayedByTheStageLatencyWithUnityGain)
{
    struct Case { float upWidth, upDb, downWidth, downDb; int latency; };
    const Case cases[] = { { 0.05f, -90.0f, 0.06f, -75.0f, 49 }, { 0.1f, -80.0f, 0.12f, -65.0f, 21 } };

    for (const auto& c : cases)
    {
        HalfBandOversampler stage (c.upWidth, c.upDb, c.downWidth, c.downDb);
        EXPECT_FLOAT_EQ (stage.getLatency(), static_cast<float> (c.latency));
        constexpr int length = 256;
        stage.prepare (StageSpec { 48000.0, length, 1 });

        juce::AudioBuffer<float> buffer (1, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        stage.processUp (block);
        stage.processDown (block);

        const float* y = buffer.getReadPointer (0);
        int peakAt = 0;
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
        {
            sum += y[i];
            if (std::abs (y[i]) > std::abs (y[peakAt]))
                peakAt = i;
        }
        EXPECT_EQ (peakAt, c.latency);
        EXPECT_NEAR (sum, 1.0, 1.0e-3);
        for (int m = 1; m <= c.latency; ++m)
            EXPECT_NEAR (y[c.latency + m], y[c.latency - m], 1.0e-6f) << m;
    }
}

TEST (HalfBandOversampler, DcSettlesAtOneAtTheDoubledRate)
{
    HalfBandOversampler stage (0.05f, -90.0f, 0.06f, -75.0f);
    stage.prepare (StageSpec { 48000.0, 128, 2 });
    juce::AudioBuffer<float> buffer (2, 128);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 128);

    const auto doubled = stage.processUp (juce::dsp::AudioBlock<const float> (buffer));
    ASSERT_EQ (doubled.getNumSamples(), 256u);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 130; i < 256; ++i) // after the filter's length
            ASSERT_NEAR (doubled.getSample (static_cast<int> (c), static_cast<int> (i)), 1.0f, 1.0e-4f) << i;
}

/** Blocks of the prepared size fill the buffers exactly, and a stream cut into
    blocks gives the same samples as one long block. */
TEST (HalfBandOversampler, BlocksJoinSeamlessly)
{
    constexpr int total = 300;
    juce::AudioBuffer<float> input (2, total);
    zarvek::test::fillSine (input, 1234.0, 48000.0, 0.8f);

    const auto run = [&] (int maxBlock, std::initializer_list<int> cuts)
    {
        HalfBandOversampler stage (0.1f, -80.0f, 0.12f, -65.0f);
        stage.prepare (StageSpec { 48000.0, maxBlock, 2 });
        juce::AudioBuffer<float> output (input);
        int start = 0;
        for (const int length : cuts)
        {
            juce::dsp::AudioBlock<float> block = juce::dsp::AudioBlock<float> (output).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length));
            auto doubled = stage.processUp (block);
            doubled.multiplyBy (0.5f); // something between the directions, as the saturator does
            stage.processDown (block);
            start += length;
        }
        return output;
    };

    const auto whole = run (total, { total });
    const auto pieces = run (100, { 100, 37, 100, 63 });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (pieces.getSample (c, i), whole.getSample (c, i)) << c << " " << i;
}

/** The 4x path: 59.5 samples of half-band latency (49 for stage 1, 10.5 for
    stage 2 at the host rate) rounded up to 61 by a 1.5-sample all-pass; a low
    sine comes out as the input delayed by 61 samples. */
TEST (BusOversampler, LatencyIsAWholeSixtyOneSamplesAtEveryRate)
{
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 768000.0 })
    {
        BusOversampler oversampler;
        constexpr int block = 512;
        oversampler.prepare (StageSpec { rate, block, 2 });
        EXPECT_FLOAT_EQ (oversampler.getHalfBandLatency(), 59.5f) << rate;
        EXPECT_FLOAT_EQ (oversampler.getFractionDelay(), 1.5f) << rate;
        EXPECT_FLOAT_EQ (oversampler.getTotalLatency(), 61.0f) << rate;

        juce::AudioBuffer<float> buffer (2, 4 * block);
        const double frequency = rate / 200.0;
        zarvek::test::fillSine (buffer, frequency, rate, 0.5f);
        const juce::AudioBuffer<float> input (buffer);
        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            juce::dsp::AudioBlock<float> part = juce::dsp::AudioBlock<float> (buffer).getSubBlock (static_cast<size_t> (start), block);
            oversampler.processUp (part);
            oversampler.processDown (part);
        }
        for (int i = block; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (1, i), input.getSample (1, i - 61), 2.0e-3f) << rate << " at " << i;
    }
}
} // namespace
