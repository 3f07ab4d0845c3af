#include "PassSmoothers.h"

#include "plugins/shared/dsp/Gain.h"

namespace zarvek::pre
{
namespace
{
constexpr double headroomSeconds = 0.04;
constexpr double textureSeconds = 0.04;
constexpr double mixSeconds = 0.03;
constexpr float maximumHeadroomDb = 24.0f;

void moveOn (juce::SmoothedValue<float>& smoother, float target, int passLength) noexcept
{
    smoother.setTargetValue (target);
    smoother.skip (passLength);
}
} // namespace

void PassSmoothers::prepare (const StageSpec& spec) noexcept
{
    headroom.reset (rampSteps (spec.sampleRate, headroomSeconds));
    texture.reset (rampSteps (spec.sampleRate, textureSeconds));
    mix.reset (rampSteps (spec.sampleRate, mixSeconds));
}

void PassSmoothers::reset() noexcept
{
    for (auto* smoother : { &headroom, &texture, &mix })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
}

void PassSmoothers::setTargets (float headroomDb, float texturePercent, float mixFraction) noexcept
{
    headroom.setTargetValue (headroomDb);
    texture.setTargetValue (texturePercent);
    mix.setTargetValue (mixFraction);
}

void PassSmoothers::advance (float headroomDb, float texturePercent, float mixFraction, int passLength) noexcept
{
    moveOn (headroom, headroomDb, passLength);
    moveOn (texture, texturePercent, passLength);
    moveOn (mix, mixFraction, passLength);
}

float PassSmoothers::headroomUsed() const noexcept
{
    return 1.0f - juce::jlimit (0.0f, maximumHeadroomDb, headroom.getCurrentValue()) / maximumHeadroomDb;
}
} // namespace zarvek::pre
