#pragma once

#include "PreampCharacters.h"

/** The eight character kernels: level-dependent harmonics from the shaper
    tables, the character saturation stage, slow gain reduction and small low-
    and mid-band interactions, named after their characters. They run at the
    oversampled rate. */
namespace zarvek::pre
{
/** One-pole coefficients of the kernels for one oversampled rate. */
struct KernelCoefficients
{
    float attack = 0, release = 0, peakDecay = 0, slowCoef = 0, smoothCoef = 0;
    float pole28 = 0, pole1800 = 0, pole180 = 0, trAttack = 0;

    static KernelCoefficients forRate (double oversampledRate) noexcept;
};

/** Per-channel state shared by all kernels, so a change of character keeps
    the envelopes and filters running. */
struct CharacterKernelState
{
    float envelope = 0, peak = 0, slowEnvelope = 0, smoothed = 0;
    float low1 = 0, low2 = 0, mid = 0, lowEnvelope = 0, midEnvelope = 0;
    float trLevel = 0, trPeak = 0, trLow1 = 0, trLow2 = 0;
    /** Previous input and output of the kernel path's DC blocker. */
    float dcIn = 0, dcOut = 0;
};

/** Values the chain fixes for a whole pass. Only "TR" uses the gains (it
    works up to 24 dB hotter and comes back down); the others get 1. */
struct KernelBlockValues
{
    float headroomNorm = 1.0f;
    float inputHeat = 0.0f;
    float texture = 100.0f;
    float gain = 1.0f, gainInverse = 1.0f, gainDrive = 1.0f;
};

/** The pass values of a character's kernel; for "TR" the gains of 24 x headroomNorm dB. */
KernelBlockValues makeKernelBlockValues (CharacterId character, float headroomNorm, float inputHeat, float texture) noexcept;

/** A character's kernel over the oversampled channels of a pass, in place:
    each sample is cleaned, shaped, DC-blocked (7 Hz one-pole, coefficient
    given) and cleaned again. With sides given, each channel's harmonic part is
    written there (0 for the characters without a side part). The followers run
    sample by sample; the shaping runs on several samples at once, on AVX2
    where the processor has it. One or two channels, one state each. Returns
    the largest change the kernel made to a sample. */
float processCharacterKernel (CharacterId character, const KernelCoefficients& coefficients, float dcCoefficient, float* const* samples,
                              float* const* sides, int numChannels, int numSamples, CharacterKernelState* states,
                              const KernelBlockValues& values) noexcept;

/** The instruction set the kernels run on here: "avx2" or "portable". */
const char* characterKernelInstructionSet() noexcept;
} // namespace zarvek::pre
