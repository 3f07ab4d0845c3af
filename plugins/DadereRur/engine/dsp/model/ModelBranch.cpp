/*
 * Leads one voice's signal through the shared model in two halves around the kernel path. The
 * first, take, decides the pass and copies the input before the kernels change it; blendInto then
 * drives the copy, runs the model and mixes the result in. The side decision is kept between the
 * two, so they must come in pairs.
 */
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
    bool modelPlays (const CharacterModels& models, CharacterId character, const VoiceSettings& settings) noexcept
    {
        // Quality 0 plays the kernel path alone.
        return settings.quality != 0 && models.isReady (character);
    }
} // namespace

bool ModelBranch::take (const juce::AudioBuffer<float>& pass, int numChannels, CharacterModels& models, CharacterId character,
                        const VoiceSettings& settings) noexcept
{
    const bool modelRunning = modelPlays (models, character, settings);
    path.decide (modelRunning, settings.offline, pass, numChannels);
    // This reads the decision just made, so decide must come first.
    useSide = path.usesSide (character);
    return useSide;
}

float ModelBranch::blendInto (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& side, int numChannels, CharacterModels& models,
                              CharacterId character, const VoiceSettings& settings) noexcept
{
    if (path.getDecision().needed)
    {
        path.driveInput (character, settings.push.headroomUsed, settings.texture);
        if (models.process (character, path.getModelBuffer(), numChannels, settings.quality, settings.offline))
            return path.blend (pass, side, useSide, character, settings.push, fir);
    }
    // Reached when no model was needed or when it failed to run; the pass keeps its kernel signal.
    path.modelDidNotRun (pass.getNumSamples());
    return 0.0f;
}

void ModelBranch::prime (const juce::AudioBuffer<float>& signal, int numChannels, CharacterModels& models, CharacterId character,
                         const VoiceSettings& settings) noexcept
{
    if (! modelPlays (models, character, settings))
        return;
    // This overwrites the buffer that take fills, so prime must not fall between take and
    // blendInto.
    path.takeSignal (signal, numChannels);
    path.driveInput (character, settings.push.headroomUsed, settings.texture);
    if (models.process (character, path.getModelBuffer(), numChannels, settings.quality, settings.offline))
        path.settle (character, fir);
}
} // namespace zarvek::pre
