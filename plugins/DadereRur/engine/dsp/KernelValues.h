#pragma once

#include "PreampCharacters.h"

/** What a character kernel reads and keeps: its coefficients for the
    oversampled rate, its state per channel and the values of a pass. */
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
    float headroomUsed = 1.0f;
    float inputHeat = 0.0f;
    float texture = 100.0f;
    float gain = 1.0f, gainInverse = 1.0f, gainDrive = 1.0f;
};

/** The pass values of a character's kernel; for "TR" the gains of 24 x headroomUsed dB. */
KernelBlockValues makeKernelBlockValues (CharacterId character, float headroomUsed, float inputHeat, float texture) noexcept;
} // namespace zarvek::pre
