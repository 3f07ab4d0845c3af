#pragma once

#include <algorithm>

/** Small shaping functions both plug-ins' stages use per sample. */
namespace zarvek
{
/** std::clamp (x, low, high) to the bit, NaN and the sign of zero included,
    written as max then min so it compiles without branches. */
inline float clampBetween (float x, float low, float high) noexcept { return std::min (std::max (x, low), high); }

inline float clamp01 (float x) noexcept { return clampBetween (x, 0.0f, 1.0f); }

/** s^2 (3 - 2s) with s = x clamped to 0..1: an amount eased in and out. */
inline float smoothStep01 (float x) noexcept
{
    const float s = clamp01 (x);
    return s * s * (3.0f - 2.0f * s);
}
} // namespace zarvek
