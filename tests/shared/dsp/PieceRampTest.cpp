#include "plugins/shared/dsp/PieceRamp.h"
#include "plugins/shared/dsp/PieceSmoother.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zarvek::PieceRamp;

/** A stage that joins a piece part way gets the same values sample for sample: a
    course from 2 to 10 over 8 samples goes 3, 4, ..., 10; from sample 3 on, 6, ..., 10. */
TEST (PieceRamp, FromPartWayGivesTheSameValuesSampleForSample)
{
    const PieceRamp course { 2.0f, 10.0f };
    for (const int joins : { 0, 1, 3, 7 })
    {
        SCOPED_TRACE (joins);
        const auto rest = course.from (joins, 8);
        for (int i = 0; i < 8 - joins; ++i)
            EXPECT_FLOAT_EQ (rest.at (i, 8 - joins), course.at (joins + i, 8)) << i;
        EXPECT_FLOAT_EQ (rest.at (0, 8 - joins), static_cast<float> (3 + joins));
    }
    EXPECT_TRUE (PieceRamp::steady (4.0f).from (5, 8).isSteady());
}

/** On a smoother's ramp, a piece's values are the ramp's own, to the bit, however the
    ramp is cut: a ramp from 0.15 to 1 over 1920 samples cut into pieces of 7 and 13,
    read at the host rate and four times oversampled, gives the values of the same ramp
    cut into pieces of one sample, or into one piece. Drawn straight between a piece's
    ends, they differed by rounding. */
TEST (PieceRamp, OnARampGivesItsValuesHoweverItIsCut)
{
    constexpr int length = 1920;
    const auto rampOver = [] (const std::vector<int>& cuts, int oversampling)
    {
        zarvek::PieceSmoother smoother;
        smoother.prepare (48000.0, 0.04);
        smoother.setTarget (0.15f);
        smoother.settle();
        smoother.setTarget (1.0f);
        std::vector<float> values;
        for (size_t piece = 0; values.size() < static_cast<size_t> (length * oversampling); ++piece)
        {
            const int n = cuts[piece % cuts.size()];
            const auto course = smoother.advance (n);
            for (int i = 0; i < n * oversampling; ++i)
                values.push_back (course.at (i, n * oversampling));
        }
        values.resize (static_cast<size_t> (length * oversampling));
        return values;
    };
    EXPECT_EQ (rampOver ({ 7, 13 }, 1), rampOver ({ 1 }, 1));
    EXPECT_EQ (rampOver ({ 7, 13 }, 4), rampOver ({ length }, 4));
    const auto single = rampOver ({ 1 }, 1);
    EXPECT_FLOAT_EQ (single[959], 0.575f);
    EXPECT_EQ (single.back(), 1.0f);
}
} // namespace
