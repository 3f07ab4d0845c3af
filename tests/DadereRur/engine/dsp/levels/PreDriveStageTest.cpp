#include "plugins/DadereRur/engine/dsp/levels/PreDriveStage.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using zarvek::pre::PreDriveStage;

constexpr double rate = 48000.0;
constexpr int block = 64;

/** Runs one pass of `length` samples and records the gain and the delayed inverse. */
struct Recorder
{
    bool pass (float dB, int length = block)
    {
        if (! stage.setTargetDb (dB, length))
            return false;

        juce::AudioBuffer<float> ones (1, length);
        for (int i = 0; i < length; ++i)
        {
            gains.push_back (stage.nextGain (i));
            inverses.push_back (stage.inverseGain (i));
            ones.setSample (0, i, 1.0f);
        }
        stage.applyCompensation (ones, 1);
        for (int i = 0; i < length; ++i)
            delayed.push_back (ones.getSample (0, i));
        return true;
    }

    PreDriveStage stage;
    std::vector<float> gains, inverses, delayed;
};

TEST (PreDriveStage, RestsInactiveAtZeroDb)
{
    Recorder r;
    r.stage.prepare ({ rate, block, 1, 100.0f });
    EXPECT_FALSE (r.pass (0.0f));
    EXPECT_FALSE (r.pass (-3.0f));
}

struct TargetCase
{
    float consoleDb;
    float expectedDb;
};

/** Negative, excessive and non-finite console values: the gain the stage settles on. */
TEST (PreDriveStage, LimitsTheConsoleValue)
{
    const TargetCase cases[] = {
        { -3.0f, 0.0f },
        { 12.0f, 12.0f },
        { 30.0f, 24.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
    {
        Recorder r;
        r.stage.prepare ({ rate, block, 1, 10.0f });
        for (int p = 0; p < 40; ++p)
            r.pass (c.consoleDb);
        EXPECT_NEAR (r.stage.getCurrentGain(), std::pow (10.0f, c.expectedDb / 20.0f), 1.0e-4f) << c.consoleDb;
        for (const float g : r.gains)
            ASSERT_TRUE (std::isfinite (g));
    }
}

/** 0 to 12 dB: the gain rises over 30 ms; behind the model its inverse arrives
    exactly the chain latency later, so drive and compensation cancel. */
TEST (PreDriveStage, CompensationIsTheInverseDelayedByTheLatency)
{
    for (const float latency : { 100.0f, 20000.0f }) // the second only fits a line sized for it
    {
        SCOPED_TRACE (latency);
        Recorder r;
        r.stage.prepare ({ rate, block, 1, latency });
        const int passes = static_cast<int> (latency) / block + 40;
        for (int p = 0; p < passes; ++p)
            r.pass (12.0f);

        const int ramp = static_cast<int> (rate * 0.03);
        EXPECT_LT (r.gains[static_cast<size_t> (ramp / 2)], 3.9f);
        EXPECT_NEAR (r.gains[static_cast<size_t> (ramp)], 3.981f, 1.0e-3f);

        const auto delay = static_cast<size_t> (latency);
        for (size_t i = 0; i < r.gains.size(); ++i)
        {
            ASSERT_NEAR (r.inverses[i] * r.gains[i], 1.0f, 1.0e-5f) << i;
            if (i < delay)
                ASSERT_NEAR (r.delayed[i], 1.0f, 1.0e-6f) << i;
            else
                ASSERT_NEAR (r.delayed[i] * r.gains[i - delay], 1.0f, 1.0e-5f) << i;
        }
    }
}

/** After the gain is back at 1 the stage runs on (in whole passes) until its
    delayed compensation has caught up: the latency rounded up plus 2 samples. */
TEST (PreDriveStage, RunsOnForItsTailAfterReturningToUnity)
{
    constexpr float latency = 100.5f;
    Recorder r;
    r.stage.prepare ({ rate, block, 1, latency });
    EXPECT_EQ (r.stage.getTailLength(), 103);

    r.pass (6.0f);
    int passes = 0;
    while (r.stage.getCurrentGain() != 1.0f || r.stage.isActive())
    {
        ASSERT_LT (++passes, 10000);
        if (! r.pass (0.0f))
            break;
    }

    // The ramp back takes 1440 samples; then the 103-sample tail needs passes of
    // 64 samples until it is used up: 103 -> 39 -> 0 -> inactive.
    const int rampPasses = (1440 + block - 1) / block;
    EXPECT_NEAR (passes, rampPasses + 3, 1);
    EXPECT_FALSE (r.stage.isActive());
    EXPECT_NEAR (r.delayed.back(), 1.0f, 1.0e-6f);
}
} // namespace
