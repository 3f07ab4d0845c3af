#include "plugins/shared/dsp/PieceRamp.h"

#include <gtest/gtest.h>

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
} // namespace
