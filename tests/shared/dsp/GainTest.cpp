/*
 * Pins the decibel-to-gain conversion to known values, with exact zero at -100 dB, and a ramp's
 * step count.
 */
#include "plugins/shared/dsp/Gain.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek;

TEST (Gain, FromDecibelsWithASilenceFloor)
{
    EXPECT_FLOAT_EQ (gainFromDb (0.0f), 1.0f);
    EXPECT_NEAR (gainFromDb (-12.0f), 0.2512f, 1.0e-4f);
    EXPECT_NEAR (gainFromDb (6.0f), 1.9953f, 1.0e-4f);
    EXPECT_EQ (gainFromDb (-100.0f), 0.0f);
    EXPECT_GT (gainFromDb (-99.9f), 0.0f);
    // 44100 x 0.03 = 1323.
    EXPECT_EQ (rampSteps (44100.0, 0.03), 1323);
}
} // namespace
