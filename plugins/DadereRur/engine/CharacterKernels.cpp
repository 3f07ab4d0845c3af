/*
 * Prepares what the character kernels need and hands each block to one set of passes. Coefficients
 * depend only on the oversampled rate and block values on the character and controls, while the
 * lookup tables are shared and read only. The pass set is chosen once per process by a processor
 * test, and processing and the instruction set query both use that choice. All running state lies
 * in the caller's state array, so the caller must keep it from block to block.
 */
#include "CharacterKernels.h"

#include "CharacterKernelPasses.h"
#include "InstructionSets.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr float twoPi = 6.2831853f;

    // The share of the old value kept per sample, so a result nearer 1 is slower. 0.0015 s at 192
    // kHz is 288 samples, giving about 0.9965.
    float timeConstantPole (float rate, float seconds) noexcept { return std::exp (-1.0f / (rate * seconds)); }
    float frequencyPole (float rate, float hertz) noexcept { return std::exp (-twoPi * hertz / rate); }

    kernels::PowerCurveView viewOf (const PowerCurveTable& table) noexcept { return { table.points.data(), table.exponent }; }

    template <size_t size>
    kernels::LevelTableView viewOf (const std::array<float, size>& table) noexcept
    {
        // Counts the leading entries equal to the first: 0, 0, 0, 0.2 gives 3, and a constant
        // table gives its full size. The view's second field is the last index, not the size.
        size_t flat = 1;
        while (flat < size && table[flat] == table[0])
            ++flat;
        return { table.data(), static_cast<int> (size) - 1, static_cast<int> (flat) };
    }
} // namespace

namespace kernels
{
const PassSet& selectedPasses() noexcept
{
    // Initialised on the first call, thread-safely by the language; later calls skip the processor
    // test.
    static const PassSet& passes = processorHasAvx2AndFma() ? avx2Passes() : portablePasses();
    return passes;
}

const TableView& tables() noexcept
{
    // The entries are matched by position alone, so their order has to follow the fields of
    // TableView; two swapped tables of the same type would still compile.
    static const TableView view {
        decibelTable.data(),
        gainTable.data(),
        characterDriveTable.data(),
        { shaper12.points.data(), shaper73a.points.data(), shaper73b.points.data(), shaperP1a.points.data(),
          shaperP1b.points.data(), shaper25a.points.data(), shaper25b.points.data(), shaperGRa.points.data(),
          shaperGRb.points.data(), shaperTRa.points.data(), shaperTRb.points.data() },
        { viewOf (powerCurve73), viewOf (powerCurveP1), viewOf (powerCurve25), viewOf (powerCurveGRa), viewOf (powerCurveGRb),
          viewOf (powerCurve4K) },
        { viewOf (harmonicLevel73), viewOf (harmonicLevelP1), viewOf (harmonicLevel25), viewOf (gainReduction25) },
        { viewOf (harmonicLevelGR), viewOf (gainReductionGR) },
    };
    return view;
}
} // namespace kernels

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

KernelBlockValues makeKernelBlockValues (CharacterId character, float headroomNorm, float inputHeat, float texture) noexcept
{
    constexpr float headroomDecades = 1.2f; // 24 dB of headroom as a power of ten
    constexpr float smallestGain = 0.001f;
    constexpr float driveExponent = 0.55f;

    KernelBlockValues values { headroomNorm, inputHeat, texture };
    if (character == CharacterId::transformer)
    {
        // A headroomNorm of 1 gives a gain of 10^1.2, about 15.85, an inverse of about 0.063 and a
        // gainDrive of about 4.57. At 0 all three are 1.
        const float gain = std::pow (10.0f, headroomDecades * headroomNorm);
        values.gain = gain;
        // The floor keeps the inverse at 1000 or less when a strongly negative headroomNorm makes
        // the gain tiny.
        values.gainInverse = 1.0f / std::max (gain, smallestGain);
        values.gainDrive = std::pow (gain, driveExponent);
    }
    return values;
}

float processCharacterKernel (CharacterId character, const KernelCoefficients& coefficients, float dcCoefficient, float* const* samples,
                              float* const* sides, int numChannels, int numSamples, CharacterKernelState* states,
                              const KernelBlockValues& values) noexcept
{
    // A refused block leaves samples, sides and states untouched, and its 0 reads the same as a
    // block the kernel did not change.
    if (numChannels < 1 || numChannels > kernels::maxChannels || numSamples <= 0)
        return 0.0f;
    const kernels::Pass pass { samples, sides, states, numChannels, numSamples };
    return kernels::selectedPasses().run (character, coefficients, dcCoefficient, pass, values, kernels::tables());
}

const char* characterKernelInstructionSet() noexcept
{
    return kernels::selectedPasses().instructionSet;
}
} // namespace zarvek::pre
