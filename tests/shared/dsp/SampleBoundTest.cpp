#include "plugins/shared/dsp/SampleBound.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace zarvek;

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/** What a stage hands on for a sample: finite values pass, or are held within
    8, and values that are no number become silence. */
TEST (SampleBound, FiniteValuesPassAndTheOthersBecomeSilence)
{
    struct Case { float in, finite, bounded; };
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f },
        { -7.99f, -7.99f, -7.99f },
        { 12.0f, 12.0f, 8.0f },
        { -1.0e30f, -1.0e30f, -8.0f },
        { std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min() },
        { infinity, 0.0f, 0.0f },
        { -infinity, 0.0f, 0.0f },
        { notANumber, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        EXPECT_EQ (finiteOrZero (c.in), c.finite);
        EXPECT_EQ (boundedSample (c.in), c.bounded);
    }
}
} // namespace
