#pragma once

#include "Gain.h"

#include <cstdint>
#include <cstring>

namespace zarvek
{
/** ln x for a positive normal float, without a library call and without
    branches, so that a loop over it runs in vectors: x = m 2^e with m in
    [sqrt 1/2, sqrt 2), ln m by Cephes' degree-9 polynomial, e ln 2 added in
    two parts. Within a few ulp of std::log there. */
inline float logOfPositive (float x) noexcept
{
    constexpr float ln2High = 0.693359375f, ln2Low = -2.12194440e-4f;
    constexpr float sqrtHalf = 0.707106781186547524f;
    constexpr std::int32_t exponentBias = 127, mantissaBits = 23;
    constexpr std::int32_t mantissaMask = (1 << mantissaBits) - 1;
    constexpr std::int32_t halfExponent = (exponentBias - 1) << mantissaBits; // m / 2 in [0.5, 1)

    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    float e = static_cast<float> ((bits >> mantissaBits) - (exponentBias - 1));
    const std::int32_t halfBits = (bits & mantissaMask) | halfExponent;
    float m;
    std::memcpy (&m, &halfBits, sizeof (m));
    // m in [0.5, 1): below sqrt 1/2 double it, so the polynomial works near 1.
    const bool low = m < sqrtHalf;
    e = low ? e - 1.0f : e;
    const float f = (low ? m + m : m) - 1.0f;

    const float z = f * f;
    float p = 7.0376836292e-2f;
    p = p * f - 1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f - 1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f - 1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f - 2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;
    float y = p * f * z + e * ln2Low - 0.5f * z;
    return f + y + e * ln2High;
}

/** dbFromGain over a block, in vectors: 20 log10 (gain), at least -100 dB;
    silence (0 or less) is -100 dB. Within 2e-5 dB of dbFromGain. */
inline void fastDbFromGain (const float* gains, float* decibels, int count) noexcept
{
    constexpr float decibelsPerNeper = 8.68588963806503655f; // 20 / ln 10
    // Below the smallest normal float every gain is far under -100 dB.
    constexpr float smallestNormal = 1.17549435e-38f;
    for (int i = 0; i < count; ++i)
    {
        const float g = gains[i];
        const float db = decibelsPerNeper * logOfPositive (std::max (g, smallestNormal));
        decibels[i] = g > 0.0f ? std::max (db, silenceDb) : silenceDb;
    }
}
} // namespace zarvek
