#pragma once

#include <algorithm>
#include <cmath>

namespace zarvek
{
/** The "output" value a finished gain match hands over, and whether it reaches
    the level it measured. */
struct GainMatchTarget
{
    float outputDb = 0.0f; ///< the present "output" plus the correction, held within the range
    bool reached = false;  ///< false when the range held the value back: the match must not report success
};

/** Farther than half of the "output" parameters' 0.1 dB step from the wanted
    value, the held one no longer counts as the match. */
inline constexpr float gainMatchReachToleranceDb = 0.05f;

inline GainMatchTarget gainMatchTarget (float outputDb, double correctionDb, float minimumDb, float maximumDb) noexcept
{
    const auto wanted = static_cast<float> (outputDb + correctionDb);
    const auto held = std::clamp (wanted, minimumDb, maximumDb);
    return { held, std::abs (held - wanted) <= gainMatchReachToleranceDb };
}
} // namespace zarvek
