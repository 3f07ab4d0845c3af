/*
 * Blends a sample with its saturated form, and builds a harmonic part from two Chebyshev table
 * lookups; neither function keeps state between calls.
 */
#include "CharacterShaping.h"

namespace zarvek::pre
{
float characterSaturate (float x, int k, float amount) noexcept
{
    constexpr float inaudibleAmount = 1.0e-6f;
    constexpr float outputLimit = 1.35f;

    const float s = smoothStep01 (amount);
    if (s <= inaudibleAmount)
        return x;

    const auto& c = characterDriveTable[static_cast<size_t> (std::clamp (k, 0, numKernels - 1))];
    const float symmetric = std::tanh (c.drive * x) / c.norm;
    const float asymmetric = (std::tanh ((x + c.bias) * c.drive) - c.bias0) / c.range;
    // Only the shaped value is limited. The dry x in the blend below is not, so a partial amount
    // can still exceed 1.35.
    const float y = clampBetween ((asymmetric - symmetric) * c.asymmetryWeight + symmetric, -outputLimit, outputLimit);
    return (y - x) * s + x;
}

float transformerHarmonics (float t, float heat, float lowShare, float drive) noexcept
{
    const float series = lookupChebyshevShaper (shaperTRb, t) * smoothStep01 (clamp01 (lowShare))
                         + lookupChebyshevShaper (shaperTRa, t);
    // The heat factor rises faster than linearly: 0.5 gives 0.3625, 1 gives 1.
    return series * ((heat * 0.55f + 0.45f) * heat * drive);
}
} // namespace zarvek::pre
