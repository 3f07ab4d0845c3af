/*
 * Turns a sample rate into the kernels' one-pole coefficients and the controls into the values a
 * kernel reads at one sample. KernelCourse::at places the three raw controls first and then passes
 * them through makeKernelValues, so the gains are computed afresh from the headroom of that sample
 * instead of being interpolated themselves. The functions keep no state.
 */
#include "KernelValues.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr float twoPi = 6.2831853f;

    // The share a one-pole keeps per sample: after rate * seconds samples a remainder has fallen
    // to 1/e, about 37 %.
    float timeConstantPole (float rate, float seconds) noexcept { return std::exp (-1.0f / (rate * seconds)); }
    float frequencyPole (float rate, float hertz) noexcept { return std::exp (-twoPi * hertz / rate); }
} // namespace

KernelCoefficients KernelCoefficients::forRate (double oversampledRate) noexcept
{
    const auto rate = static_cast<float> (oversampledRate);
    KernelCoefficients c;
    c.attack = timeConstantPole (rate, 0.0015f);
    c.release = timeConstantPole (rate, 0.18f);
    c.peakDecay = timeConstantPole (rate, 0.08f);
    c.slowCoef = timeConstantPole (rate, 0.18f);
    c.smoothCoef = timeConstantPole (rate, 0.0065f);
    c.pole28 = frequencyPole (rate, 28.0f);
    c.pole1800 = frequencyPole (rate, 1800.0f);
    c.pole180 = frequencyPole (rate, 180.0f);
    c.trAttack = timeConstantPole (rate, 0.01f);
    return c;
}

KernelValues makeKernelValues (CharacterId character, float headroomUsed, float inputHeat, float texture) noexcept
{
    constexpr float headroomDecades = 1.2f; // 24 dB of headroom as a power of ten
    constexpr float smallestGain = 0.001f;
    constexpr float driveExponent = 0.55f;

    KernelValues values { headroomUsed, inputHeat, texture };
    if (character == CharacterId::transformer)
    {
        // For headroomUsed 0.5 this is 10^0.6, about 3.98, with an inverse of 0.251 and a drive of
        // 2.14.
        const float gain = std::pow (10.0f, headroomDecades * headroomUsed);
        values.gain = gain;
        values.gainInverse = 1.0f / std::max (gain, smallestGain);
        values.gainDrive = std::pow (gain, driveExponent);
    }
    return values;
}

KernelValues KernelCourse::at (CharacterId character, int i, int n) const noexcept
{
    // Also catches n of 0 or 1, so the division by n below never meets zero.
    if (isSteady() || i + 1 >= n)
        return end;
    // Counted back from the end, so the pass ends on end's values exactly.
    const float toGo = static_cast<float> (n - 1 - i) / static_cast<float> (n);
    // With n = 4, toGo runs 0.75, 0.5, 0.25: the first sample is already a quarter of the way from
    // start, which the last pass has played.
    const auto along = [toGo, i, n] (float from, float to, const RampPlace& ramp)
    { return ramp.isOnRamp() ? ramp.at (i, n) : to - (to - from) * toGo; };
    return makeKernelValues (character, along (start.headroomUsed, end.headroomUsed, headroomUsed),
                             along (start.inputHeat, end.inputHeat, inputHeat), along (start.texture, end.texture, texture));
}
} // namespace zarvek::pre
