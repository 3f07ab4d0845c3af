#pragma once

#include <algorithm>
#include <cmath>

namespace zarvek
{
/** At or below this a gain in dB is silence. */
inline constexpr float silenceDb = -100.0f;

/** 10^(dB / 20), through exp (stages convert per sample); 0 at or below -100 dB. */
inline float gainFromDb (float dB) noexcept
{
    constexpr float nepersPerDecibel = 0.11512925464970229f; // ln (10) / 20
    return dB > silenceDb ? std::exp (dB * nepersPerDecibel) : 0.0f;
}

/** 20 log10 (gain), at least -100 dB; silence (0 or less) is -100 dB. */
inline float dbFromGain (float gain) noexcept
{
    return gain > 0.0f ? std::max (20.0f * std::log10 (gain), silenceDb) : silenceDb;
}

/** Ramp length in samples of a smoother that takes `seconds`. */
inline int rampSteps (double sampleRate, double seconds) noexcept
{
    return static_cast<int> (std::floor (sampleRate * seconds));
}
} // namespace zarvek
