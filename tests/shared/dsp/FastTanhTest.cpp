#include "plugins/shared/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using zarvek::expOfNonPositive;
using zarvek::fastTanh;

struct Range
{
    const char* what;
    double from, to, step;
};

/** Against the library's tanh, on both sides of the switch from the polynomial
    to the exponential form and up to where tanh is 1 in floats. */
TEST (FastTanh, StaysWithinThreeTenMillionthsOfTheLibrarysTanh)
{
    constexpr double bound = 3.0e-7;
    const Range ranges[] = {
        { "around zero", -0.01, 0.01, 1.0e-7 },
        { "the polynomial", -0.7, 0.7, 1.0e-6 },
        { "the exponential", -10.0, 10.0, 1.0e-5 },
        { "saturated", -100.0, 100.0, 1.0e-2 },
    };
    for (const auto& r : ranges)
    {
        SCOPED_TRACE (r.what);
        double worst = 0.0;
        for (double x = r.from; x <= r.to; x += r.step)
        {
            const float f = static_cast<float> (x);
            worst = std::max (worst, std::abs (static_cast<double> (fastTanh (f)) - std::tanh (f)));
        }
        EXPECT_LE (worst, bound);
    }
}

TEST (FastTanh, KeepsTheLibrarysOddSymmetryAndSpecialValues)
{
    for (const float x : { 0.0f, 1.0e-30f, 0.3f, 0.625f, 2.0f, 9.0f, 50.0f })
        EXPECT_EQ (fastTanh (-x), -fastTanh (x)) << x;
    EXPECT_EQ (fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
}

/** The exponential it stands on, within 2 ulp (1.2e-7 relative) of the library's. */
TEST (FastTanh, ItsExponentialIsWithinTwoUlpOfTheLibrarys)
{
    double worst = 0.0;
    for (double x = -87.0; x <= 0.0; x += 1.0e-4)
    {
        const float f = static_cast<float> (x);
        const double exact = std::exp (static_cast<double> (f));
        worst = std::max (worst, std::abs (expOfNonPositive (f) - exact) / exact);
    }
    // Two units in the last place of a float's 24-bit mantissa: 2^-23.
    constexpr double twoUlp = std::numeric_limits<float>::epsilon();
    EXPECT_LE (worst, twoUlp);
}

/** Over a block, each sample is what the single call gives, to the bit. */
TEST (FastTanh, ABlockGivesTheSingleCallsBits)
{
    std::vector<float> in (1001), out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (static_cast<float> (i) - 500.0f) * 0.013f;
    fastTanh (in.data(), out.data(), static_cast<int> (in.size()));
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i], fastTanh (in[i])) << in[i];
}
} // namespace
