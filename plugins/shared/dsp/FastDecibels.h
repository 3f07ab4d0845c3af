#pragma once

#include "Gain.h"

#include <cstdint>

namespace zarvek
{
/** ln x for a positive normal float, without a library call and without
    branches, so that a loop over it runs in vectors: x = m 2^e with m in
    [sqrt 1/2, sqrt 2), ln m by Cephes' degree-9 polynomial, e ln 2 added in
    two parts. Within a few ulp of std::log there; any other float's bits
    give a finite value. */
inline float logOfPositive (float x) noexcept
{
    constexpr float ln2High = 0.693359375f, ln2Low = -2.12194440e-4f;
    constexpr std::int32_t mantissaBits = 23, mantissaMask = (1 << mantissaBits) - 1;
    constexpr std::int32_t sqrtHalfBits = 0x3f3504f3; // sqrt 1/2 as a float's bits

    // Measured from sqrt 1/2, the exponent's bits count whole octaves and the
    // rest puts m in [sqrt 1/2, sqrt 2) without a select (which kept the loop from vectors).
    // Taken apart as unsigned bits: a negative float's would overflow a signed subtraction.
    const auto fromSqrtHalf = static_cast<std::int32_t> (__builtin_bit_cast (std::uint32_t, x) - static_cast<std::uint32_t> (sqrtHalfBits));
    const auto e = static_cast<float> (fromSqrtHalf >> mantissaBits);
    const auto m = __builtin_bit_cast (float, (fromSqrtHalf & mantissaMask) + sqrtHalfBits);
    const float f = m - 1.0f;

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
    for (int i = 0; i < count; ++i)
    {
        const float g = gains[i];
        // Any float's bits give a finite logarithm here, so silence, a
        // subnormal (far under -100 dB) or no number is only a select.
        const float db = decibelsPerNeper * logOfPositive (g);
        decibels[i] = g > 0.0f ? std::max (db, silenceDb) : silenceDb;
    }
}
} // namespace zarvek
