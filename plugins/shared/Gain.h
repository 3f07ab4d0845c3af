#pragma once

#include <cmath>

namespace zarvek
{
/** At or below this a gain in dB is silence. */
inline constexpr float silenceDb = -100.0f;

/** 10^(dB / 20); 0 at or below -100 dB. */
inline float gainFromDb (float dB) noexcept
{
    return dB > silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

/** Ramp length in samples of a smoother that takes `seconds`. */
inline int rampSteps (double sampleRate, double seconds) noexcept
{
    return static_cast<int> (std::floor (sampleRate * seconds));
}
} // namespace zarvek
