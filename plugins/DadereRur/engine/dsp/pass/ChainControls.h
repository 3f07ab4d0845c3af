#pragma once

#include "ControlCourses.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/PieceSmoother.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** The controls more than one stage hears, smoothed here and handed on as
    their courses over each pass: "headroom" as the headroom used (the kernels,
    the model's drive and blend, the alive detector, the meters), "texture"
    (the kernels and the model's drive), "mix" (the dry/wet mix) and "input" as
    its heat (the kernels, the model's blend, the alive detector, the meters;
    the input gain itself is ChainInput's). Within a pass each moves in equal
    steps from where the last pass ended; the chain ends a pass where a ramp
    ends (passWithin), and every course is its ramp's own value at each
    sample, to the last bit, wherever the host cuts its blocks. So the headroom
    ramps as the headroom used (straight in its decibels), and the heat, which
    is not straight in the input's decibels, from one target's heat to the
    next over the input gain's time. */
class ChainControls
{
public:
    /** The ramps for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Each value jumps to its target. */
    void reset() noexcept;

    void follow (const ChainParameters& parameters) noexcept;
    void setTargets (float headroomDb, float texturePercent, float mixFraction, float inputDb) noexcept;

    /** The length of the next pass of the n samples left: all of them, or fewer
        where a ramp reaches its target among them. */
    int passWithin (int numSamples) const noexcept;

    /** Moves each smoother on by the pass length; returns their courses over the pass. */
    ControlCourses advance (int passLength) noexcept;

    /** "headroom" as the characters feel it: 0 at 24 dB or more, 1 at 0 dB. */
    static float headroomUsedAt (float headroomDb) noexcept;
    /** How much "input" heats the characters: 0 up to +12 dB, rising smoothly to 0.2 at +24 dB. */
    static float inputHeatAt (float inputDb) noexcept;

private:
    PieceSmoother headroom, texture, mix, inputHeat;
};
} // namespace zarvek::pre
