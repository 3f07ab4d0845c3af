#pragma once

#include "CharacterTables.h"
#include "plugins/shared/dsp/Shaping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** Per-sample shaping functions shared by the character kernels: table-based
    decibel conversions, a smooth step, the saturation stage and the harmonic
    term of the transformer character. */
namespace zarvek::pre
{
// The kernels clamp signal-dependent values several times per oversampled sample.
using zarvek::clamp01;
using zarvek::clampBetween;
using zarvek::smoothStep01;

/** Decibels of a positive magnitude, never below the floor: one table step
    and an exponent scale instead of a logarithm. */
inline float fastGainToDb (float a, float floor) noexcept
{
    constexpr float decibelsPerOctave = 6.0206f;
    constexpr int exponentBias = 127;
    constexpr std::uint32_t exponentMask = 0xff;
    constexpr int mantissaFractionBits = 12;
    constexpr std::uint32_t mantissaFractionMask = (1u << mantissaFractionBits) - 1;
    constexpr std::uint32_t mantissaIndexMask = 0x7ff;
    constexpr float fractionScale = 1.0f / static_cast<float> (1u << mantissaFractionBits);

    if (! (a > 0.0f))
        return floor;

    std::uint32_t bits = 0;
    std::memcpy (&bits, &a, sizeof (bits));
    const auto exponent = (bits >> 23) & exponentMask;
    if (exponent == 0 || exponent == exponentMask)
        return std::max (20.0f * std::log10 (a), floor);

    const auto index = static_cast<size_t> ((bits >> mantissaFractionBits) & mantissaIndexMask);
    const float fraction = static_cast<float> (bits & mantissaFractionMask) * fractionScale;
    const float db = decibelTable[index] + (decibelTable[index + 1] - decibelTable[index]) * fraction
                     + static_cast<float> (static_cast<int> (exponent) - exponentBias) * decibelsPerOctave;
    return std::max (db, floor);
}

/** Linear gain of a decibel value; the table covers 0 to -6 dB, the range of
    the kernels' gain reduction. At or below -100 dB the gain is 0. */
inline float fastDbToGain (float db) noexcept
{
    constexpr float tableStepsPerDb = 341.33334f; // 2048 steps over 6 dB
    constexpr int lastStart = decibelTableSize - 2;
    constexpr float silenceDb = -100.0f;

    if (db >= -6.0f && db <= 0.0f)
    {
        const float position = -db * tableStepsPerDb;
        const int index = std::min (static_cast<int> (position), lastStart);
        const auto i = static_cast<size_t> (index);
        return gainTable[i] + (gainTable[i + 1] - gainTable[i]) * (position - static_cast<float> (index));
    }
    if (db > silenceDb)
        return std::pow (10.0f, db * 0.05f);
    return 0.0f;
}

/** The saturation stage of a character: a tanh normalised to 1 at x = 1, mixed
    with a biased tanh (through 0 and 1) that adds even harmonics. Inline:
    the kernels call it per oversampled sample, mostly to pass x through. */
inline float characterSaturate (float x, CharacterId character, float amount) noexcept
{
    constexpr float inaudibleAmount = 1.0e-6f;
    constexpr float outputLimit = 1.35f;

    const float s = smoothStep01 (amount);
    if (s <= inaudibleAmount)
        return x;

    const auto& c = characterDriveTable[static_cast<size_t> (character)];
    const float symmetric = std::tanh (c.drive * x) / c.norm;
    const float asymmetric = (std::tanh ((x + c.bias) * c.drive) - c.bias0) / c.range;
    const float y = clampBetween ((asymmetric - symmetric) * c.asymmetryWeight + symmetric, -outputLimit, outputLimit);
    return (y - x) * s + x;
}

/** Harmonic term of kernel 5: the base series plus the level-dependent one,
    scaled by heat and drive. */
inline float transformerHarmonics (float t, float heat, float lowShare, float drive) noexcept
{
    const float series = lookupChebyshevShaper (shaperTRb, t) * smoothStep01 (clamp01 (lowShare))
                         + lookupChebyshevShaper (shaperTRa, t);
    return series * ((heat * 0.55f + 0.45f) * heat * drive);
}
} // namespace zarvek::pre
