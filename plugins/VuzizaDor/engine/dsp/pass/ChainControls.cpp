#include "ChainControls.h"

#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/OnePole.h"

#include <algorithm>

namespace zarvek::bus
{
namespace
{
    constexpr double driveRampSeconds = 0.05, loadRampSeconds = 0.08;
    constexpr double characterSeconds = 0.07;

    /** Share of the console load heard with an empty programme; a full one adds the rest. */
    constexpr float emptyProgrammeLoad = 0.22f, fullProgrammeLoad = 0.78f;
} // namespace

void ChainControls::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    drive.prepare (sampleRate, driveRampSeconds);
    load.prepare (sampleRate, loadRampSeconds);
    reset();
}

void ChainControls::reset() noexcept
{
    drive.settle();
    load.settle();
    characterPosition = character;
    programmeFrom = programmeTo = 0.0f;
    effectiveLoad = effectiveLoadFor (loadTarget, 0.0f);
}

void ChainControls::follow (const ChainParameters& parameters) noexcept
{
    drive.setTarget (parameters.drive());
    loadTarget = parameters.load();
    load.setTarget (loadTarget);
    character = parameters.character();
}

float ChainControls::effectiveLoadFor (float loadAmount, float programMix) const noexcept
{
    return (emptyProgrammeLoad + fullProgrammeLoad * programMix) * loadAmount;
}

void ChainControls::startHop (float programMix) noexcept
{
    programmeFrom = programmeTo;
    programmeTo = programMix;
}

void ChainControls::advance (int step, PieceContext& context) noexcept
{
    const auto& steps = context.steps;
    const int length = steps.lengthOf (step);
    context.drive.inStep[step] = drive.advance (length);

    // The programme's share glides over the hop to where the analysis put it.
    const float through = static_cast<float> (steps.startOf (step + 1)) / static_cast<float> (steps.getHopLength());
    const float programme = programmeFrom + (programmeTo - programmeFrom) * through;
    const float nextLoad = effectiveLoadFor (load.advance (length).end, programme);
    context.effectiveLoad.inStep[step] = { effectiveLoad, nextLoad };
    effectiveLoad = nextLoad;

    // The character glides with a 70 ms one-pole taken a step at a time; its
    // course runs straight to where the step ends.
    const auto c = static_cast<float> (onePoleCoefficient (characterSeconds, sampleRate / length));
    const float before = characterPosition;
    characterPosition = (characterPosition - character) * c + character;
    context.character.inStep[step] = { before, characterPosition };
}
} // namespace zarvek::bus
