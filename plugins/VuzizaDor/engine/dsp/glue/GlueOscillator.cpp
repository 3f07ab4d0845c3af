#include "GlueOscillator.h"

#include <algorithm>
#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double rampSeconds = 0.05; ///< one unit of depth per 50 ms
    constexpr double phaseWrap = 1000.0; ///< seconds
    constexpr double radiansPerSecond = 0.4461061568097506; ///< 2 pi x 0.071 Hz
    constexpr double maximumDepth = 4.0;
    /** Above 100 % the depth's gain grows with the square of the excess: 46 at 400 %. */
    constexpr double excessGrowth = 5.0;

    /** The depth an amount asks for; a value that is no number counts as 100 %. */
    double depthFor (float percent) noexcept
    {
        return std::isfinite (percent) ? std::clamp (percent * 0.01, 0.0, maximumDepth) : 1.0;
    }
} // namespace

void GlueOscillator::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    rate = 1.0 / (rampSeconds * sampleRate);
    stepSine = std::sin (radiansPerSecond / sampleRate);
    stepCosine = std::cos (radiansPerSecond / sampleRate);
    reset();
}

void GlueOscillator::reset() noexcept
{
    // A depth chosen before the first sample is there from it, without a ramp.
    depth = target = depthFor (amountPercent);
    phase = 0.0;
    sine = 0.0;
    cosine = 1.0;
}

void GlueOscillator::setAmount (float percent) noexcept
{
    amountPercent = percent;
    target = depthFor (percent);
}

void GlueOscillator::startHop (int hopLength) noexcept
{
    sine = std::sin (phase * radiansPerSecond);
    cosine = std::cos (phase * radiansPerSecond);
    phase += hopLength / sampleRate;
    if (phase >= phaseWrap)
        phase = std::fmod (phase, phaseWrap);
}

double GlueOscillator::nextDepthGain() noexcept
{
    depth += std::clamp (target - depth, -rate, rate);
    return depth <= 1.0 ? depth : 1.0 + excessGrowth * (depth - 1.0) * (depth - 1.0);
}

double GlueOscillator::takeSway() noexcept
{
    const double sway = sine * 0.5 + 0.5;
    const double turned = sine * stepCosine + cosine * stepSine;
    cosine = cosine * stepCosine - sine * stepSine;
    sine = turned;
    return sway;
}
} // namespace zarvek::bus
