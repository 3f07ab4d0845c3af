/*
 * Connects callers to the kernel pass built for the widest instruction set the processor has. A
 * call checks its sizes, bundles the channel pointers into a Pass and hands it to the chosen build
 * with one shared view of the lookup tables. The choice and the view are made on first use and
 * then kept.
 */
#include "CharacterKernels.h"

#include "CharacterKernelPasses.h"
#include "plugins/DadereRur/engine/dsp/cpu/InstructionSets.h"

namespace zarvek::pre
{
namespace
{
    kernels::PowerCurveView viewOf (const PowerCurveTable& table) noexcept { return { table.points.data(), table.exponent }; }

    template <size_t size>
    kernels::LevelTableView viewOf (const std::array<float, size>& table) noexcept
    {
        // Counts the leading points equal to the first: 0, 0, 0, 1.5 gives 3, so interpolateLevels
        // skips its lookup while every lane is below 2.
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
    // Widest first, since a processor with AVX-512 normally passes the AVX2 test too.
    static const PassSet& passes = processorHasAvx512vl() ? avx512Passes() : processorHasAvx2AndFma() ? avx2Passes() : portablePasses();
    return passes;
}

const TableView& tables() noexcept
{
    // Filled by position: swapping two shaper pointers would still compile but change the sound.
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

float processCharacterKernel (CharacterId character, const KernelCoefficients& coefficients, float dcCoefficient, float* const* samples,
                              float* const* sides, int numChannels, int numSamples, CharacterKernelState* states,
                              const KernelCourse& course) noexcept
{
    // The run functions treat any count but 2 as mono, so other counts must stop here, leaving
    // samples and states untouched.
    if (numChannels < 1 || numChannels > kernels::maxChannels || numSamples <= 0)
        return 0.0f;
    const kernels::Pass pass { samples, sides, states, numChannels, numSamples };
    return kernels::selectedPasses().run (character, coefficients, dcCoefficient, pass, { &course, ! course.isSteady() }, kernels::tables());
}

const char* characterKernelInstructionSet() noexcept
{
    return kernels::selectedPasses().instructionSet;
}
} // namespace zarvek::pre
