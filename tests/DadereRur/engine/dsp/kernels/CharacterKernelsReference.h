#pragma once

#include "plugins/DadereRur/engine/dsp/kernels/CharacterKernels.h"

/** The character kernels one sample at a time, step by step as their formulas
    read, on the scalar shaping functions: the form the product's vectorised
    pass is held against. */
namespace zarvek::test
{
/** One sample through a character's kernel; given a place for it, the side
    sample is written there (0 for the characters without a side part). */
float referenceKernel (pre::CharacterId character, const pre::KernelCoefficients& c, float x, pre::CharacterKernelState& state, int channel,
                       const pre::KernelValues& values, float* side) noexcept;

/** referenceKernel over one channel of an oversampled block, as the chain runs
    it: each sample cleaned, shaped with the course's values at that sample,
    DC-blocked and cleaned again; the side samples written where given.
    Returns the largest change the kernel made. */
float referenceKernelPass (pre::CharacterId character, const pre::KernelCoefficients& c, float dcCoefficient, float* samples,
                           float* sides, int count, pre::CharacterKernelState& state, int channel,
                           const pre::KernelCourse& course) noexcept;
} // namespace zarvek::test
