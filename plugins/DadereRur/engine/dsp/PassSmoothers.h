#pragma once

#include "plugins/shared/dsp/PieceRamp.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "headroom", "texture" and "mix" (as 0..1): smoothed once per pass; within
    the pass each moves in equal steps from where the last pass ended. */
struct PassSmoothers
{
    /** The courses of one pass. */
    struct Courses
    {
        PieceRamp headroomUsed; ///< see headroomUsed()
        PieceRamp texture;      ///< percent
        PieceRamp mix;          ///< 0..1
    };

    /** The ramps for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Each value jumps to its target. */
    void reset() noexcept;

    void setTargets (float headroomDb, float texturePercent, float mixFraction) noexcept;

    /** Sets the targets and moves each smoother on by the pass length; returns
        their courses over the pass. */
    Courses advance (float headroomDb, float texturePercent, float mixFraction, int passLength) noexcept;

    /** The smoothed "headroom" as the characters feel it: 0 at 24 dB or more, 1 at 0 dB. */
    float headroomUsed() const noexcept { return headroomUsedAt (headroom.getCurrentValue()); }
    static float headroomUsedAt (float headroomDb) noexcept;

    juce::SmoothedValue<float> headroom, texture, mix;
};
} // namespace zarvek::pre
