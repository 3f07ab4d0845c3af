#pragma once

#include "plugins/DadereRur/engine/dsp/characters/PreampCharacters.h"
#include "plugins/shared/dsp/PieceRamp.h"

/** What a character kernel reads and keeps: its coefficients for the
    oversampled rate, its state per channel and the values of each sample. */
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

/** What a kernel reads at one sample besides the sample and its state. Only
    "TR" uses the gains (it works up to 24 dB hotter and comes back down); the
    others get 1. */
struct KernelValues
{
    float headroomUsed = 1.0f;
    float inputHeat = 0.0f;
    float texture = 100.0f;
    float gain = 1.0f, gainInverse = 1.0f, gainDrive = 1.0f;

    bool operator== (const KernelValues& other) const noexcept
    {
        return headroomUsed == other.headroomUsed && inputHeat == other.inputHeat && texture == other.texture && gain == other.gain
               && gainInverse == other.gainInverse && gainDrive == other.gainDrive;
    }
};

/** A character's kernel values; for "TR" the gains of 24 x headroomUsed dB. */
KernelValues makeKernelValues (CharacterId character, float headroomUsed, float inputHeat, float texture) noexcept;

/** The kernel values over a pass: each control's course from where the last
    pass ended (start) to where this one ends (end), in equal steps per
    oversampled sample, so that no pass starts with a step and the last sample
    has the values the pass is given. A control whose course lies on its
    smoother's ramp takes the ramp's own value at each oversampled place, so
    that the values do not depend on where passes end. */
struct KernelCourse
{
    KernelCourse (const KernelValues& startValues, const KernelValues& endValues, RampPlace headroomUsedRamp = {},
                  RampPlace inputHeatRamp = {}, RampPlace textureRamp = {}) noexcept
        : start (startValues), end (endValues), headroomUsed (headroomUsedRamp), inputHeat (inputHeatRamp), texture (textureRamp)
    {
    }

    KernelValues start, end;
    RampPlace headroomUsed, inputHeat, texture;

    static KernelCourse steady (const KernelValues& values) noexcept { return { values, values }; }

    bool isSteady() const noexcept { return start == end; }

    /** The character's kernel values at sample i of a pass of n samples; the
        last one's are end's. */
    KernelValues at (CharacterId character, int i, int n) const noexcept;
};
} // namespace zarvek::pre
