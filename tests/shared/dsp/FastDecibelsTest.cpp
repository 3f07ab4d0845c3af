#include "plugins/shared/dsp/FastDecibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
/** The logarithm it stands on, within 2e-7 relative of the library's (a few
    ulp), over every power of two the glue's envelope can reach and beyond. */
TEST (FastDecibels, ItsLogarithmIsWithinAFewUlpOfTheLibrarys)
{
    double worst = 0.0;
    for (double x = 1.0e-30; x < 1.0e6; x *= 1.0001)
    {
        const float f = static_cast<float> (x);
        const double exact = std::log (static_cast<double> (f));
        const double error = std::abs (zarvek::logOfPositive (f) - exact);
        worst = std::max (worst, error / std::max (std::abs (exact), 1.0));
    }
    EXPECT_LE (worst, 2.0e-7);
}

/** Against 20 log10 of the library, from -100 dB to +40 dB, and its floor. */
TEST (FastDecibels, StaysWithinTwoHundredThousandthsOfADecibel)
{
    std::vector<float> gains;
    for (double g = 1.0e-5; g <= 100.0; g *= 1.00003)
        gains.push_back (static_cast<float> (g));
    std::vector<float> decibels (gains.size());
    zarvek::fastDbFromGain (gains.data(), decibels.data(), static_cast<int> (gains.size()));
    double worst = 0.0;
    for (size_t i = 0; i < gains.size(); ++i)
        worst = std::max (worst, std::abs (decibels[i] - std::max (20.0 * std::log10 (static_cast<double> (gains[i])), -100.0)));
    EXPECT_LE (worst, 2.0e-5);

    // Negative gains, small ones too, whose bits once overflowed the logarithm's signed arithmetic.
    const float floorGains[] = { 0.0f, -0.0f, -1.0f, -0.5f, -std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity(),
                                 1.0e-40f, 1.0e-6f, std::numeric_limits<float>::quiet_NaN() };
    float floorDecibels[std::size (floorGains)];
    zarvek::fastDbFromGain (floorGains, floorDecibels, static_cast<int> (std::size (floorGains)));
    for (const float db : floorDecibels)
        EXPECT_EQ (db, -100.0f);
}
} // namespace
