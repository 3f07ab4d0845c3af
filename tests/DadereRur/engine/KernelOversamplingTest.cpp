/*
 * Checks the choice of oversampling stages for a host rate, the rate that results, and the latency
 * the oversampler reports. The stage count from oversamplingStagesFor goes straight into
 * makeKernelOversampler, so the two must agree on what a stage means.
 */
#include "plugins/DadereRur/engine/KernelOversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
using zarvek::pre::makeKernelOversampler;
using zarvek::pre::oversamplingStagesFor;

struct RateCase
{
    double rate;
    int stages;
};

TEST (KernelOversampling, StagesFollowTheHostRate)
{
    // The pairs 88199/88200 and 176399/176400 pin the exact thresholds. The ends show the limits:
    // 8000 Hz gets no more than 3 stages and 768000 Hz still gets 1.
    const RateCase cases[] = {
        { 8000.0, 3 },  { 44100.0, 3 },  { 48000.0, 3 },  { 88199.0, 3 },
        { 88200.0, 2 }, { 96000.0, 2 },  { 176399.0, 2 }, { 176400.0, 1 },
        { 192000.0, 1 }, { 768000.0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (oversamplingStagesFor (c.rate), c.stages) << c.rate;
}

TEST (KernelOversampling, OversampledRateStaysAbove350kHz)
{
    // The lowest rate just meets the bound: 44100 x 8 = 352800. The others reach 384000.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto oversampler = makeKernelOversampler (2, oversamplingStagesFor (rate), 64);
        EXPECT_GE (static_cast<double> (oversampler->getOversamplingFactor()) * rate, 352800.0) << rate;
    }
}

/** The latency it reports is a whole number of samples and is the real delay
    of a pass up and down: the low-frequency group delay of its impulse response. */
TEST (KernelOversampling, ReportsItsRealWholeSampleLatency)
{
    // The block must hold the whole impulse response, as a tail cut off here would falsify both
    // sums below.
    constexpr int length = 512;

    for (int stages = 1; stages <= 3; ++stages)
    {
        const auto oversampler = makeKernelOversampler (1, stages, length);
        const float latency = oversampler->getLatencyInSamples();
        EXPECT_EQ (latency, std::round (latency)) << stages;

        juce::AudioBuffer<float> impulse (1, length);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (impulse);
        oversampler->processSamplesUp (block);
        // Writes back through the block into impulse, which then holds the response.
        oversampler->processSamplesDown (block);

        double sum = 0.0, moment = 0.0;
        for (int n = 0; n < length; ++n)
        {
            sum += impulse.getSample (0, n);
            // The moment divided by the sum is the response's centre of gravity, which equals its
            // group delay at 0 Hz. A plain delay of 60 samples would give sum 1, moment 60 and so
            // 60.
            moment += n * static_cast<double> (impulse.getSample (0, n));
        }
        EXPECT_NEAR (sum, 1.0, 1.0e-3) << stages;
        EXPECT_NEAR (moment / sum, latency, 0.05) << stages;
        std::printf ("oversampler: %d stage(s), latency %.1f samples\n", stages, static_cast<double> (latency));
    }
}
} // namespace
