#pragma once

#include "KernelValues.h"
#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"

/** The eight character kernels: level-dependent harmonics from the shaper
    tables, the character saturation stage, slow gain reduction and small low-
    and mid-band interactions, named after their characters. They run at the
    oversampled rate. */
namespace zarvek::pre
{
/** A character's kernel over the oversampled channels of a pass, in place:
    each sample is cleaned, shaped, DC-blocked (7 Hz one-pole, coefficient
    given) and cleaned again, with the course's values at each sample. With
    sides given, each channel's harmonic part is written there (0 for the
    characters without a side part). The followers run
    sample by sample; the shaping runs on several samples at once, on AVX-512
    or AVX2 where the processor has it. One or two channels, one state each. Returns
    the largest change the kernel made to a sample. */
float processCharacterKernel (CharacterId character, const KernelCoefficients& coefficients, float dcCoefficient, float* const* samples,
                              float* const* sides, int numChannels, int numSamples, CharacterKernelState* states,
                              const KernelCourse& course) noexcept;

/** The instruction set the kernels run on here: "avx512vl", "avx2" or "portable". */
const char* characterKernelInstructionSet() noexcept;
} // namespace zarvek::pre
