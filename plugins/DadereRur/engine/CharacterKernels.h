#pragma once

#include "PreampCharacters.h"

/** The eight per-sample character kernels: level-dependent harmonics from the
    shaper tables, the character saturation stage, slow gain reduction and
    small low- and mid-band interactions. They run at the oversampled rate. */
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

/** One sample through a character's kernel. It returns the processed sample;
    given a place for it, it writes the harmonic part of its output there (0
    for the characters without a side part). */
float characterKernel (CharacterId character, const KernelCoefficients&, float x, CharacterKernelState&, int channel,
                       const KernelBlockValues&, float* side) noexcept;

/** A character's kernel over one channel of an oversampled block, in place:
    each sample is cleaned, shaped, DC-blocked (7 Hz one-pole, coefficient
    given) and cleaned again. With sides given, the side samples are written
    there. Returns the largest change the kernel made to a sample. */
float processKernelPass (CharacterId character, const KernelCoefficients&, float dcCoefficient, float* samples, float* sides, int count,
                         CharacterKernelState&, int channel, const KernelBlockValues&) noexcept;
} // namespace zarvek::pre
