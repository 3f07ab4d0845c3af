#pragma once

// Comparing two renders of the same input sample by sample.

#include "support/audio/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvek::test
{
/** The largest difference between two renders over every channel and sample;
    infinity when their shapes differ or a sample is no number. */
inline double largestDifference (const Audio& a, const Audio& b)
{
    if (a.channels.size() != b.channels.size() || a.numSamples() != b.numSamples())
        return std::numeric_limits<double>::infinity();

    double largest = 0.0;
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (size_t n = 0; n < a.channels[c].size(); ++n)
        {
            const double difference = std::abs (static_cast<double> (a.channels[c][n]) - b.channels[c][n]);
            if (! std::isfinite (difference))
                return std::numeric_limits<double>::infinity();
            largest = std::max (largest, difference);
        }
    return largest;
}

/** How far rendering y has gone from a towards b over the window of n samples from
    `from`: 0 where it plays a, 1 where it plays b (the projection of y - a on b - a). */
inline double shareOfTheWay (const Audio& a, const Audio& b, const Audio& y, size_t from, size_t n)
{
    double along = 0.0, apart = 0.0;
    for (size_t c = 0; c < y.channels.size(); ++c)
        for (size_t i = from; i < from + n; ++i)
        {
            const double d = b.channels[c][i] - a.channels[c][i];
            along += d * (y.channels[c][i] - a.channels[c][i]);
            apart += d * d;
        }
    return apart > 0.0 ? along / apart : 0.0;
}

/** The first sample at which two renders of one shape differ in any channel; -1 when none does. */
inline int firstDifferentSample (const Audio& a, const Audio& b)
{
    EXPECT_EQ (a.channels.size(), b.channels.size());
    EXPECT_EQ (a.numSamples(), b.numSamples());
    for (int n = 0; n < std::min (a.numSamples(), b.numSamples()); ++n)
        for (size_t c = 0; c < std::min (a.channels.size(), b.channels.size()); ++c)
            if (a.channels[c][static_cast<size_t> (n)] != b.channels[c][static_cast<size_t> (n)])
                return n;
    return -1;
}
} // namespace zarvek::test
