#pragma once

#include "Gain.h"
#include "PieceRamp.h"

namespace zarvek
{
/** A parameter smoothed by a linear ramp of fixed length to each new target and
    advanced a piece at a time: each piece gets its course from where the last
    one ended to where the ramp stands after it. The framework's linear
    smoother's rules (a target equal to the one it heads for changes nothing,
    another starts a whole ramp from where it stands, equal steps), but each
    value is taken from its place on the ramp rather than summed up step by
    step, so that it does not depend on how the ramp was cut into pieces; and
    a piece that ends no later than the ramp (see samplesToTarget) runs
    straight along it, sample for sample. */
class PieceSmoother
{
public:
    /** The ramp's length for the rate; at the target. */
    void prepare (double sampleRate, double rampSeconds) noexcept
    {
        rampLength = rampSteps (sampleRate, rampSeconds);
        settle();
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;
        from = current;
        target = newTarget;
        remaining = rampLength;
        if (remaining <= 0)
            settle();
    }

    /** At the target, no ramp in progress. */
    void settle() noexcept
    {
        from = current = target;
        remaining = 0;
    }

    /** The samples until the ramp in progress reaches its target; 0 when there is none. */
    int samplesToTarget() const noexcept { return remaining; }

    /** The course over the next n samples: on the ramp, where it lies on it. */
    PieceRamp advance (int numSamples) noexcept
    {
        const float start = current;
        const RampPlace along { from, target, rampLength, rampLength - remaining, numSamples };
        if (numSamples >= remaining)
        {
            const bool onRamp = remaining > 0;
            settle();
            return { start, current, onRamp ? along : RampPlace {} };
        }
        remaining -= numSamples;
        const double done = static_cast<double> (rampLength - remaining) / rampLength;
        current = RampPlace::valueAt (from, target, done);
        return { start, current, along };
    }

private:
    float from = 0.0f, target = 0.0f, current = 0.0f;
    int rampLength = 0;
    int remaining = 0;
};
} // namespace zarvek
