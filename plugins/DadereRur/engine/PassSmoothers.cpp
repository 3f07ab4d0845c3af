/*
 * Moves three parameter ramps on in steps of whole passes. prepare() puts them on their values
 * with no ramp pending; advance() then has to run once per pass, after which a reader gets the
 * values for the end of that pass.
 */
#include "PassSmoothers.h"

#include "plugins/shared/Gain.h"

namespace zarvek::pre
{
namespace
{
constexpr double headroomSeconds = 0.04;
constexpr double textureSeconds = 0.04;
constexpr double mixSeconds = 0.03;

void restart (juce::SmoothedValue<float>& smoother, double sampleRate, double seconds, float value) noexcept
{
    smoother.reset (rampSteps (sampleRate, seconds));
    smoother.setCurrentAndTargetValue (value);
}

void moveOn (juce::SmoothedValue<float>& smoother, float target, int passLength) noexcept
{
    // An unchanged target leaves a running ramp alone, and a skip past the ramp's end lands on the
    // target.
    smoother.setTargetValue (target);
    smoother.skip (passLength);
}
} // namespace

void PassSmoothers::prepare (double sampleRate, float headroomDb, float texturePercent, float mixFraction) noexcept
{
    restart (headroom, sampleRate, headroomSeconds, headroomDb);
    restart (texture, sampleRate, textureSeconds, texturePercent);
    restart (mix, sampleRate, mixSeconds, mixFraction);
}

void PassSmoothers::advance (float headroomDb, float texturePercent, float mixFraction, int passLength) noexcept
{
    moveOn (headroom, headroomDb, passLength);
    moveOn (texture, texturePercent, passLength);
    moveOn (mix, mixFraction, passLength);
}
} // namespace zarvek::pre
