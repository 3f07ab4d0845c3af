#pragma once

#include "Gain.h"
#include "PieceRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek
{
/** A parameter smoothed by a linear ramp of fixed length to each new target and
    advanced a piece at a time: each piece gets its course from where the last
    one ended to where the ramp stands after it. */
class PieceSmoother
{
public:
    /** The ramp's length for the rate; at the target. */
    void prepare (double sampleRate, double rampSeconds) noexcept
    {
        smoother.reset (rampSteps (sampleRate, rampSeconds));
        settle();
    }

    void setTarget (float target) noexcept { smoother.setTargetValue (target); }

    /** At the target, no ramp in progress. */
    void settle() noexcept { smoother.setCurrentAndTargetValue (smoother.getTargetValue()); }

    /** The course over the next n samples. */
    PieceRamp advance (int numSamples) noexcept
    {
        const float start = smoother.getCurrentValue();
        return { start, smoother.skip (numSamples) };
    }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
};
} // namespace zarvek
