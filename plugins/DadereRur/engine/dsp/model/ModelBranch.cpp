#include "ModelBranch.h"

namespace zarvek::pre
{
void ModelBranch::prepare (const StageSpec& spec)
{
    prepareStages (spec, fir, path);
    reset();
}

void ModelBranch::reset() noexcept
{
    resetStages (fir, path);
    useSide = false;
}

namespace
{
    bool modelPlays (const CharacterModels& models, CharacterId character, const PassContext& context) noexcept
    {
        return context.block.quality != 0 && models.isReady (character);
    }
} // namespace

bool ModelBranch::take (const juce::AudioBuffer<float>& pass, int numChannels, CharacterModels& models, CharacterId character,
                        const PassContext& context) noexcept
{
    const bool modelRunning = modelPlays (models, character, context);
    path.decide (modelRunning, context.block.offline, pass, numChannels);
    useSide = path.usesSide (character);
    return useSide;
}

float ModelBranch::blendInto (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& side, int numChannels, CharacterModels& models,
                              CharacterId character, const PassContext& context) noexcept
{
    if (path.getDecision().needed)
    {
        path.driveInput (character, context.push.headroomUsed, context.texture);
        if (models.process (character, path.getModelBuffer(), numChannels, context.block.quality, context.block.offline))
            return path.blend (pass, side, useSide, character, context.push, fir);
    }
    path.modelDidNotRun (pass.getNumSamples());
    return 0.0f;
}

void ModelBranch::prime (const juce::AudioBuffer<float>& signal, int numChannels, CharacterModels& models, CharacterId character,
                         const PassContext& context) noexcept
{
    if (! modelPlays (models, character, context))
        return;
    path.takeSignal (signal, numChannels);
    path.driveInput (character, context.push.headroomUsed, context.texture);
    if (models.process (character, path.getModelBuffer(), numChannels, context.block.quality, context.block.offline))
        path.settle (character, fir);
}
} // namespace zarvek::pre
