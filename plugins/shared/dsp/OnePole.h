#pragma once

#include <cmath>

namespace zarvek
{
/** Coefficient c of the one-pole y = (y - x) c + x that follows x with a time
    constant of `seconds` when run `rate` times a second. */
inline double onePoleCoefficient (double seconds, double rate) noexcept
{
    return std::exp (-1.0 / (seconds * rate));
}

/** The time constant of a one-pole low-pass with its corner at `hertz`. */
inline constexpr double secondsForCorner (double hertz) noexcept
{
    return 1.0 / (6.283185307179586 * hertz);
}
} // namespace zarvek
