#include "plugins/shared/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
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

using Limits = std::numeric_limits<float>;

/** Every kind of float, on both sides of zero: the library's tanh within the
    same bound, its sign (of zeros too), +-1 for infinities and NaN for NaN,
    with nothing undefined on the way (a NaN or a huge argument once reached
    the conversion to a whole number and a shift of a negative value). */
TEST (FastTanh, EveryKindOfFloatIsTheLibrarysTanh)
{
    constexpr double bound = 3.0e-7;
    const std::pair<const char*, float> edges[] = {
        { "zero", 0.0f },
        { "the smallest subnormal", Limits::denorm_min() },
        { "a subnormal", 1.0e-40f },
        { "the smallest normal", Limits::min() },
        { "below the polynomial's end", std::nextafter (0.625f, 0.0f) },
        { "the polynomial's end", 0.625f },
        { "where tanh is 1 in floats", 9.0f },
        { "just past it", std::nextafter (9.0f, 10.0f) },
        { "huge", 1.0e30f },
        { "the largest", Limits::max() },
        { "infinity", Limits::infinity() },
        { "not a number", Limits::quiet_NaN() },
    };
    for (const auto& [what, magnitude] : edges)
        for (const float x : { magnitude, -magnitude })
        {
            SCOPED_TRACE (std::string (what) + (std::signbit (x) ? ", negative" : ""));
            const float expected = std::tanh (x);
            const float y = fastTanh (x);
            if (std::isnan (expected))
            {
                EXPECT_TRUE (std::isnan (y)) << y;
                continue;
            }
            EXPECT_LE (std::abs (static_cast<double> (y) - expected), bound) << y;
            EXPECT_EQ (std::signbit (y), std::signbit (expected)) << y;
            EXPECT_EQ (y, -fastTanh (-x)) << "odd";
        }
}

/** The exponential on the edges of its range and past them: 1 at zero and for
    x above it (taken as 0), e^x at -87.33654 (the float just above
    ln 2^-126, where the normal floats end), 0 below that and for -infinity,
    NaN for NaN. */
TEST (FastTanh, ItsExponentialIsDefinedForEveryFloat)
{
    constexpr float smallestNormalLog = -87.33654f;
    const std::tuple<const char*, float, float> cases[] = {
        { "zero", 0.0f, 1.0f },
        { "negative zero", -0.0f, 1.0f },
        { "a negative subnormal", -1.0e-40f, 1.0f },
        { "above zero", 2.0f, 1.0f },
        { "infinity", Limits::infinity(), 1.0f },
        { "where the normal floats end", smallestNormalLog, static_cast<float> (std::exp (static_cast<double> (smallestNormalLog))) },
        { "past it", std::nextafter (smallestNormalLog, -100.0f), 0.0f },
        { "far past it", -1000.0f, 0.0f },
        { "the lowest float", -Limits::max(), 0.0f },
        { "minus infinity", -Limits::infinity(), 0.0f },
    };
    for (const auto& [what, x, expected] : cases)
        EXPECT_NEAR (expOfNonPositive (x), expected, 2.0 * Limits::epsilon() * expected) << what;
    EXPECT_TRUE (std::isnan (expOfNonPositive (Limits::quiet_NaN())));
}

/** Over a block, each sample is what the single call gives, to the bit, the
    edges and not a number included. */
TEST (FastTanh, ABlockGivesTheSingleCallsBits)
{
    std::vector<float> in (1001);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (static_cast<float> (i) - 500.0f) * 0.013f;
    in.insert (in.end(), { -0.0f, Limits::denorm_min(), Limits::max(), -Limits::infinity(), Limits::quiet_NaN(), 0.625f });
    std::vector<float> out (in.size());
    fastTanh (in.data(), out.data(), static_cast<int> (in.size()));
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float single = fastTanh (in[i]);
        if (std::isnan (single))
            ASSERT_TRUE (std::isnan (out[i])) << i;
        else
            ASSERT_EQ (std::memcmp (&out[i], &single, sizeof (float)), 0) << in[i];
    }
}
} // namespace
