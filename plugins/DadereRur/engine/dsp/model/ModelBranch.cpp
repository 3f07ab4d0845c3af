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

bool ModelBranch::take (const juce::AudioBuffer<float>& pass, int numChannels, ModelStage& models, CharacterId character,
                        const PassContext& context) noexcept
{
    const bool modelRunning = context.block.quality != 0 && models.isReady (character);
    path.decide (modelRunning, context.block.offline, pass, numChannels);
    useSide = path.usesSide (character);
    return useSide;
}

float ModelBranch::blendInto (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& side, int numChannels, ModelStage& models,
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
} // namespace zarvek::pre
