/*
 * Runs one character over a buffer in place: the model takes its input first, the equaliser and
 * kernel then rework the buffer, and the model's blend comes last. A voice that joins during a
 * change goes through start, then priming, then process. The character models are passed in by the
 * caller, not owned here.
 */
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
    // Follows the reset, which would otherwise clear the states taken over from the heard voice.
    kernelPath.takeStates (heard.kernelPath);
    models.restart (character);
}

KernelCourse CharacterVoice::kernelCourse (const VoiceSettings& settings) const noexcept
{
    const auto& push = settings.push;
    return { makeKernelValues (character, push.headroomUsed.start, push.inputHeat.start, settings.texture.start),
             makeKernelValues (character, push.headroomUsed.end, push.inputHeat.end, settings.texture.end), push.headroomUsed.ramp,
             push.inputHeat.ramp, settings.texture.ramp };
}

void CharacterVoice::primeKernel (juce::AudioBuffer<float>& buffer, int numChannels, const VoiceSettings& settings) noexcept
{
    equaliser.apply (buffer, numChannels, character);
    kernelPath.followAtHostRate (buffer, numChannels, character, kernelCourse (settings));
}

float CharacterVoice::process (juce::AudioBuffer<float>& buffer, int numChannels, CharacterModels& models, const VoiceSettings& settings) noexcept
{
    // The model must take the buffer before the equaliser overwrites it.
    kernelPath.useSide (model.take (buffer, numChannels, models, character, settings));
    equaliser.apply (buffer, numChannels, character);
    const float activity = kernelPath.process (buffer, numChannels, character, kernelCourse (settings));
    // The larger of the two changes counts, so 0.2 from the kernel and 0.5 from the blend return
    // 0.5.
    return std::max (activity, model.blendInto (buffer, kernelPath.getSideBuffer(), numChannels, models, character, settings));
}
} // namespace zarvek::pre
