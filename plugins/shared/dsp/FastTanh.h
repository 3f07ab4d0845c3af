#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zarvek
{
/** e^x for x <= 0, without a library call and without branches, so that a
    loop over it runs in vectors: x = n ln 2 + r with |r| <= ln 2 / 2, e^r by
    Cephes' degree-7 polynomial, 2^n put into the exponent's bits. Within
    2 ulp of std::exp from -87.34 (where e^x is the smallest normal float) to
    0, and 0 below it; NaN stays NaN, x above 0 counts as 0.
    Defined for every float: x is held in that range before it becomes a
    whole number. */
inline float expOfNonPositive (float x) noexcept
{
    constexpr float log2e = 1.44269504088896341f;
    // ln 2 in two parts, so n ln 2 is taken off exactly for |n| below 2^11.
    constexpr float ln2High = 0.693359375f, ln2Low = -2.12194440e-4f;
    // Adding and taking off 1.5 x 2^23 rounds to the nearest whole number.
    constexpr float roundingShift = 12582912.0f;
    constexpr int exponentBias = 127, mantissaBits = 23;
    // The float just above ln 2^-126 (-87.3365448): e^x is a normal float from here on.
    constexpr float lowest = -87.33654f;

    const bool isNumber = x == x;
    // NaN compares false: it is held at the lowest here and given back below.
    const float held = x > lowest ? (x < 0.0f ? x : 0.0f) : lowest;

    const float n = (held * log2e + roundingShift) - roundingShift;
    const float r = (held - n * ln2High) - n * ln2Low;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * (r * r) + r + 1.0f;

    // held >= -87.34 puts n in -126..0, so the exponent's bits are 1..127.
    const auto bits = static_cast<std::int32_t> ((static_cast<std::int32_t> (n) + exponentBias) << mantissaBits);
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    const float result = x < lowest ? 0.0f : p * scale;
    return isNumber ? result : x;
}

/** tanh without a library call and without branches, so that a loop over it
    runs in vectors (the BUS's shaping runs it on every oversampled sample):
    below 0.625 Cephes' odd polynomial, above (1 - e^-2a) / (1 + e^-2a);
    from 9 on tanh is 1 in floats. Within 3e-7 of std::tanh for every float;
    the signs of zeros are kept, infinities give +-1 and NaN stays NaN, as
    std::tanh gives them. */
inline float fastTanh (float x) noexcept
{
    constexpr float polynomialEnd = 0.625f;
    constexpr float saturated = 9.0f;
    // NaN passes min as it is (so the result is NaN); infinities stop at 9.
    const float a = std::min (std::fabs (x), saturated);

    const float z = a * a;
    float p = -5.70498872745e-3f;
    p = p * z + 2.06390887954e-2f;
    p = p * z - 5.37397155531e-2f;
    p = p * z + 1.33314422036e-1f;
    p = p * z - 3.33332819422e-1f;
    const float small = a + a * z * p;

    const float e = expOfNonPositive (-2.0f * a);
    const float large = (1.0f - e) / (1.0f + e);

    const float magnitude = a < polynomialEnd ? small : large;
    return std::copysign (magnitude, x);
}

/** fastTanh over a block, in vectors. */
inline void fastTanh (const float* in, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = fastTanh (in[i]);
}
} // namespace zarvek
