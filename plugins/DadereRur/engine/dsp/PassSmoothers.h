#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "headroom", "texture" and "mix" (as 0..1): smoothed once per pass, their
    values then hold for the whole pass. */
struct PassSmoothers
{
    /** The ramps for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Each value jumps to its target. */
    void reset() noexcept;

    void setTargets (float headroomDb, float texturePercent, float mixFraction) noexcept;

    /** Sets the targets and moves each smoother on by the pass length. */
    void advance (float headroomDb, float texturePercent, float mixFraction, int passLength) noexcept;

    /** The smoothed "headroom" as the characters feel it: 0 at 24 dB or more, 1 at 0 dB. */
    float headroomUsed() const noexcept;

    juce::SmoothedValue<float> headroom, texture, mix;
};
} // namespace zarvek::pre
