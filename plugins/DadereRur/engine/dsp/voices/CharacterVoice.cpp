#include "CharacterVoice.h"

namespace zarvek::pre
{
void CharacterVoice::prepare (const StageSpec& spec)
{
    prepareStages (spec, equaliser, kernelPath, model);
}

void CharacterVoice::reset() noexcept
{
    resetStages (equaliser, kernelPath, model);
}

void CharacterVoice::start (CharacterId newCharacter, const CharacterVoice& heard, CharacterModels& models) noexcept
{
    character = newCharacter;
    reset();
    kernelPath.takeStates (heard.kernelPath);
    models.restart (character);
}

float CharacterVoice::process (juce::AudioBuffer<float>& buffer, int numChannels, CharacterModels& models, const PassContext& context) noexcept
{
    kernelPath.useSide (model.take (buffer, numChannels, models, character, context));
    equaliser.apply (buffer, numChannels, character);
    const auto& push = context.push;
    const KernelCourse course { makeKernelValues (character, push.headroomUsed.start, push.inputHeat.start, context.texture.start),
                                makeKernelValues (character, push.headroomUsed.end, push.inputHeat.end, context.texture.end) };
    const float activity = kernelPath.process (buffer, numChannels, character, course);
    return std::max (activity, model.blendInto (buffer, kernelPath.getSideBuffer(), numChannels, models, character, context));
}
} // namespace zarvek::pre
