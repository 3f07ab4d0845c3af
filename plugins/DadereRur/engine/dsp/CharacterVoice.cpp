/*
 * Plays one character on a pass: equaliser and kernel path in place, then the model path blended
 * over them if it is needed and its model ran. The model path sees the buffer before the equaliser
 * changes it.
 */
#include "CharacterVoice.h"

namespace zarvek::pre
{
void CharacterVoice::prepare (const StageSpec& spec)
{
    prepareStages (spec, equaliser, kernelPath, fir, modelPath);
}

void CharacterVoice::reset() noexcept
{
    resetStages (equaliser, kernelPath, fir, modelPath);
}

void CharacterVoice::start (CharacterId newCharacter, const CharacterVoice& heard) noexcept
{
    character = newCharacter;
    // The reset must come before the states are taken over, or it would clear them.
    reset();
    kernelPath.takeStates (heard.kernelPath);
}

float CharacterVoice::process (juce::AudioBuffer<float>& buffer, int numChannels, ModelStage& models, const PassContext& context) noexcept
{
    const int passLength = buffer.getNumSamples();
    const bool modelRunning = context.quality != 0 && models.isReady (character);
    // Decided on the untouched input, so this must stay ahead of the equaliser.
    const auto decision = modelPath.decide (modelRunning, context.offline, buffer, numChannels);
    const bool useSide = modelPath.usesSide (character);
    kernelPath.useSide (useSide);

    equaliser.apply (buffer, numChannels, character);
    // Kernel values for both ends of the pass let the kernel follow a moving control.
    const KernelCourse course { makeKernelValues (character, context.push.headroomUsed.start, context.push.inputHeat.start, context.texture.start),
                                makeKernelValues (character, context.push.headroomUsed.end, context.push.inputHeat.end, context.texture.end) };
    float activity = kernelPath.process (buffer, numChannels, character, course);

    if (decision.needed)
    {
        modelPath.driveInput (character, context.push.headroomUsed, context.texture);
        if (models.process (character, modelPath.getModelBuffer(), numChannels, context.quality, context.offline))
            return std::max (activity, modelPath.blend (buffer, kernelPath.getSideBuffer(), useSide, character, context.push, fir));
    }
    // Reached when no model was needed or when its run failed; the buffer then holds the kernel's
    // sound alone.
    modelPath.modelDidNotRun (passLength);
    return activity;
}
} // namespace zarvek::pre
