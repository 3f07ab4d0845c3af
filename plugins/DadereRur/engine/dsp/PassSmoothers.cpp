/*
 * Smooths three controls once per pass instead of once per sample. Each call of advance sets the
 * targets, skips the smoothers by the pass length and returns the start and end values, so it has
 * to be called once for every pass, with that pass's length.
 */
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

PieceRamp moveOn (juce::SmoothedValue<float>& smoother, float target, int passLength) noexcept
{
    // Read first: skip moves the current value to the end of the pass, and setTargetValue may jump
    // straight to the target.
    const float start = smoother.getCurrentValue();
    smoother.setTargetValue (target);
    return { start, smoother.skip (passLength) };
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

PassSmoothers::Courses PassSmoothers::advance (float headroomDb, float texturePercent, float mixFraction, int passLength) noexcept
{
    const auto headroomCourse = moveOn (headroom, headroomDb, passLength);
    // Smoothing runs in dB and only the two ends are mapped, so the course between them is a
    // straight line.
    return { { headroomUsedAt (headroomCourse.start), headroomUsedAt (headroomCourse.end) },
             moveOn (texture, texturePercent, passLength),
             moveOn (mix, mixFraction, passLength) };
}

float PassSmoothers::headroomUsedAt (float headroomDb) noexcept
{
    // 12 dB gives 1 - 12 / 24 = 0.5; values outside 0 to 24 dB count as the nearer limit, which
    // keeps the result within 0..1.
    return 1.0f - juce::jlimit (0.0f, maximumHeadroomDb, headroomDb) / maximumHeadroomDb;
}
} // namespace zarvek::pre
