#pragma once

#include "ControlCourses.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** The controls more than one stage hears, smoothed here once per pass and
    handed on as their courses over it: "headroom" as the headroom used (the
    kernels, the model's drive and blend, the alive detector, the meters),
    "texture" (the kernels and the model's drive) and "mix" (the dry/wet mix).
    Within a pass each moves in equal steps from where the last pass ended. */
class ChainControls
{
public:
    /** The ramps for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Each value jumps to its target. */
    void reset() noexcept;

    void follow (const ChainParameters& parameters) noexcept;
    void setTargets (float headroomDb, float texturePercent, float mixFraction) noexcept;

    /** Moves each smoother on by the pass length; returns their courses over the pass. */
    ControlCourses advance (int passLength) noexcept;

    /** "headroom" as the characters feel it: 0 at 24 dB or more, 1 at 0 dB. */
    static float headroomUsedAt (float headroomDb) noexcept;

private:
    juce::SmoothedValue<float> headroom, texture, mix;
};
} // namespace zarvek::pre
