#pragma once

#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::bus
{
/** What glue hears: per sample the louder channel after 82 % of its lows
    (below 120 Hz) are taken off, so it leans towards the mids and highs,
    followed by an envelope at the character's attack and release. */
class GlueDetector
{
public:
    static constexpr int maxChannels = 2;

    /** The lows' one-pole for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Lows and envelope at 0. */
    void reset() noexcept;

    /** Hears sample i of the channels; returns the envelope after it (linear).
        attack and release: the one-pole coefficients of the character. */
    float next (float* const* samples, int channels, int i, float attack, float release) noexcept;

private:
    float lowpassCoefficient = 0.0f;
    float lows[maxChannels] {};
    float envelope = 0.0f;
};
} // namespace zarvek::bus
