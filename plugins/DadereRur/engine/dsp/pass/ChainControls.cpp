#include "ChainControls.h"

#include "plugins/shared/dsp/Gain.h"

namespace zarvek::pre
{
namespace
{
constexpr double headroomSeconds = 0.04;
constexpr double textureSeconds = 0.04;
constexpr double mixSeconds = 0.03;
constexpr float maximumHeadroomDb = 24.0f;

PieceRamp moveOn (juce::SmoothedValue<float>& smoother, int passLength) noexcept
{
    const float start = smoother.getCurrentValue();
    return { start, smoother.skip (passLength) };
}
} // namespace

void ChainControls::prepare (const StageSpec& spec) noexcept
{
    headroom.reset (rampSteps (spec.sampleRate, headroomSeconds));
    texture.reset (rampSteps (spec.sampleRate, textureSeconds));
    mix.reset (rampSteps (spec.sampleRate, mixSeconds));
}

void ChainControls::reset() noexcept
{
    for (auto* smoother : { &headroom, &texture, &mix })
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
}

void ChainControls::follow (const ChainParameters& parameters) noexcept
{
    setTargets (parameters.headroomDb(), parameters.texturePercent(), parameters.mixFraction());
}

void ChainControls::setTargets (float headroomDb, float texturePercent, float mixFraction) noexcept
{
    headroom.setTargetValue (headroomDb);
    texture.setTargetValue (texturePercent);
    mix.setTargetValue (mixFraction);
}

ControlCourses ChainControls::advance (int passLength) noexcept
{
    const auto headroomCourse = moveOn (headroom, passLength);
    return { { headroomUsedAt (headroomCourse.start), headroomUsedAt (headroomCourse.end) }, moveOn (texture, passLength),
             moveOn (mix, passLength) };
}

float ChainControls::headroomUsedAt (float headroomDb) noexcept
{
    return 1.0f - juce::jlimit (0.0f, maximumHeadroomDb, headroomDb) / maximumHeadroomDb;
}
} // namespace zarvek::pre
