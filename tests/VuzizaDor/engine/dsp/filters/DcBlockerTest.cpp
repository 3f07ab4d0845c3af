#include "plugins/VuzizaDor/engine/dsp/filters/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::DcBlocker;

constexpr double twoPi = 6.283185307179586;

/** Steady-state gain in dB of channel 1 for a sine of f Hz at the rate. */
double gainDb (double frequency, double rate)
{
    DcBlocker blocker;
    blocker.prepare (StageSpec { rate, 512, 2 });
    const auto samples = static_cast<int> (4.0 * rate);
    double in = 0.0, out = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const auto x = static_cast<float> (std::sin (twoPi * frequency * i / rate));
        const float y = blocker.process (1, x);
        if (i >= samples / 2)
            in += static_cast<double> (x) * x, out += static_cast<double> (y) * y;
    }
    return 10.0 * std::log10 (out / in);
}

/** A second-order Butterworth high-pass at 2 Hz: |H|^2 = f^4 / (f^4 + 2^4), so
    -3.01 dB at 2 Hz, -0.0007 dB at 20 Hz and nothing heard above, at every rate. */
TEST (DcBlocker, PassesTheAudibleBandAndHalvesThePowerAtTwoHertz)
{
    for (const double rate : { 8000.0, 48000.0, 768000.0 })
    {
        EXPECT_NEAR (gainDb (2.0, rate), -3.01, 0.02) << rate;
        EXPECT_NEAR (gainDb (20.0, rate), 10.0 * std::log10 (160000.0 / 160016.0), 0.002) << rate;
        EXPECT_NEAR (gainDb (1000.0, rate), 0.0, 0.001) << rate;
    }
}

/** An offset dies away (to 1e-6 of itself within two seconds: the poles' decay
    is 2 pi 2 Hz / sqrt 2 per second) on each channel alone; a sample that is
    not a number counts as silence. */
TEST (DcBlocker, AnOffsetDiesAwayAndNothingPoisonsIt)
{
    DcBlocker blocker;
    blocker.prepare (StageSpec { 48000.0, 512, 2 });
    EXPECT_EQ (blocker.process (0, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < 2 * 48000; ++i)
    {
        left = blocker.process (0, 0.5f);
        right = blocker.process (1, i == 100 ? std::numeric_limits<float>::infinity() : 0.0f);
    }
    EXPECT_LT (std::abs (left), 0.5e-6f);
    EXPECT_EQ (right, 0.0f);

}
} // namespace
