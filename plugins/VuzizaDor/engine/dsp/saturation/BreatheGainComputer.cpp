#include "BreatheGainComputer.h"

#include "plugins/shared/dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr int oversamplingFactor = 4;
    constexpr double lowestRate = 8000.0, highestRate = 3072000.0;
    constexpr double attackSeconds = 0.055, releaseSeconds = 0.45, loadSeconds = 0.02, rampSeconds = 0.05;

    constexpr double loadShare = 0.08;     ///< how much the console load alone lifts the envelope
    constexpr double activityKnee = 0.25;  ///< level at which activity reaches one half
    constexpr float levelLimit = 8.0f;
    constexpr float lowestGain = 0.65f;

    /** The share of the way to its target a follower moves per sample. */
    double stepShare (double seconds, double rate) noexcept { return 1.0 - onePoleCoefficient (seconds, rate); }

    float magnitude (float x) noexcept { return std::isfinite (x) ? std::min (std::abs (x), levelLimit) : 0.0f; }
} // namespace

void BreatheGainComputer::prepare (const StageSpec& spec) noexcept
{
    const double t = std::clamp (oversamplingFactor * spec.sampleRate, lowestRate, highestRate);
    attackCoef = stepShare (attackSeconds, t);
    releaseCoef = stepShare (releaseSeconds, t);
    loadCoef = stepShare (loadSeconds, t);
    rampLength = std::max (1, static_cast<int> (std::ceil (rampSeconds * t)));
    reset();
}

void BreatheGainComputer::reset() noexcept
{
    envelope = activity = loadSmoothed = 0.0;
    loadInput = 0.0f;
    // A depth chosen before the first sample is there from it, without a ramp.
    depth = depthTarget;
    depthStep = 0.0f;
    rampCountdown = 0;
}

void BreatheGainComputer::setDepthTarget (float newDepth) noexcept
{
    depthTarget = newDepth;
    rampCountdown = rampLength;
    depthStep = (newDepth - depth) / static_cast<float> (rampLength);
}

void BreatheGainComputer::setLoadInput (float load) noexcept
{
    loadInput = std::isfinite (load) ? std::clamp (load, 0.0f, 1.0f) : 0.0f;
}

float BreatheGainComputer::nextGain (float left, float right) noexcept
{
    if (! isActive())
        return 1.0f;

    if (rampCountdown > 0)
    {
        depth += depthStep;
        if (--rampCountdown == 0)
            depth = depthTarget;
    }

    loadSmoothed += (loadInput - loadSmoothed) * loadCoef;
    const double target = std::min (loadShare * loadSmoothed + activity, 1.0);
    envelope += (target - envelope) * (target > envelope ? attackCoef : releaseCoef);

    const double m = (magnitude (left) + magnitude (right)) / 2.0;
    activity = m / (m + activityKnee);

    const auto gain = static_cast<float> (1.0 - envelope * depth);

    // Back at rest: the next time breathe starts, it starts from nothing.
    if (! isActive())
        envelope = activity = loadSmoothed = 0.0;

    return std::clamp (gain, lowestGain, 1.0f);
}
} // namespace zarvek::bus
