/*
 * Ramps four control values side by side and sets pass lengths so that no ramp ends inside a pass.
 * Targets are converted first, to the headroom used and to the heat, and it is these converted
 * values that ramp. passWithin only asks how far the smoothers have to go and moves nothing;
 * advance then moves all four by the same length and hands out their courses.
 */
#include "ChainControls.h"

#include "plugins/shared/dsp/Shaping.h"

#include <algorithm>

namespace zarvek::pre
{
namespace
{
constexpr double headroomSeconds = 0.04;
constexpr double textureSeconds = 0.04;
constexpr double mixSeconds = 0.03;
/** The input gain's own ramp (InputGainStage): the heat arrives with the gain. */
constexpr double inputSeconds = 0.03;
constexpr float maximumHeadroomDb = 24.0f;
constexpr float heatScale = 0.2f;
constexpr float heatStartDb = 12.0f;
constexpr float heatRangeDb = 12.0f;
} // namespace

void ChainControls::prepare (const StageSpec& spec) noexcept
{
    headroom.prepare (spec.sampleRate, headroomSeconds);
    texture.prepare (spec.sampleRate, textureSeconds);
    mix.prepare (spec.sampleRate, mixSeconds);
    inputHeat.prepare (spec.sampleRate, inputSeconds);
}

void ChainControls::reset() noexcept
{
    for (auto* smoother : { &headroom, &texture, &mix, &inputHeat })
        smoother->settle();
}

void ChainControls::follow (const ChainParameters& parameters) noexcept
{
    setTargets (parameters.headroomDb(), parameters.texturePercent(), parameters.mixFraction(), parameters.inputDb());
}

void ChainControls::setTargets (float headroomDb, float texturePercent, float mixFraction, float inputDb) noexcept
{
    headroom.setTarget (headroomUsedAt (headroomDb));
    texture.setTarget (texturePercent);
    mix.setTarget (mixFraction);
    inputHeat.setTarget (inputHeatAt (inputDb));
}

int ChainControls::passWithin (int numSamples) const noexcept
{
    int length = numSamples;
    // A smoother with nothing left to travel is passed over, as its 0 would make the pass empty.
    // With 512 samples left and ramps ending in 100 and 300, the pass is 100 long.
    for (const auto* smoother : { &headroom, &texture, &mix, &inputHeat })
        if (const int toTarget = smoother->samplesToTarget(); toTarget > 0)
            length = std::min (length, toTarget);
    return length;
}

ControlCourses ChainControls::advance (int passLength) noexcept
{
    return { headroom.advance (passLength), texture.advance (passLength), mix.advance (passLength), inputHeat.advance (passLength) };
}

float ChainControls::headroomUsedAt (float headroomDb) noexcept
{
    // The clamp keeps the result within 0..1: 6 dB gives 1 - 6/24 = 0.75, and 30 dB gives 0.
    return 1.0f - juce::jlimit (0.0f, maximumHeadroomDb, headroomDb) / maximumHeadroomDb;
}

float ChainControls::inputHeatAt (float inputDb) noexcept
{
    // Nothing is clamped here: +6 dB hands smoothStep01 a position of -0.5, +18 dB one of 0.5.
    return heatScale * smoothStep01 ((inputDb - heatStartDb) / heatRangeDb);
}
} // namespace zarvek::pre
