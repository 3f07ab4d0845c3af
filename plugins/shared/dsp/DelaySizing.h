#pragma once

#include "RingDelay.h"

#include <algorithm>
#include <cmath>

namespace zarvek
{
/** Maximum delay for a line that must hold `delay` samples with linear
    interpolation: the usual size, or more when a high host rate makes the
    chain latency longer, so that the delay is never silently shortened. */
inline int delayCapacityFor (float delay, int usualMaximum) noexcept
{
    const int needed = static_cast<int> (std::ceil (std::max (0.0f, delay))) + 1;
    return std::max (usualMaximum, needed);
}

/** Allocates: a delay of `delay` samples (0 or more) for numChannels. */
inline void prepareDelay (RingDelay& line, int numChannels, float delay, int usualMaximum)
{
    const float samples = std::max (0.0f, delay);
    line.prepare (numChannels, delayCapacityFor (samples, usualMaximum));
    line.setDelay (samples);
}
} // namespace zarvek
