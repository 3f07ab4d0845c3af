#pragma once

#include "plugins/DadereRur/engine/dsp/filters/CharacterEqualiser.h"
#include "plugins/DadereRur/engine/dsp/kernels/KernelPath.h"
#include "plugins/DadereRur/engine/dsp/model/ModelBranch.h"
#include "plugins/DadereRur/engine/dsp/model/CharacterModels.h"
#include "plugins/DadereRur/engine/dsp/pass/VoiceSettings.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** One character's sound from the chain's shared input (after input gain and
    the alive sag): its equaliser and oversampled kernel path beside its model
    path, blended. The chain runs one voice, and a second while a change of
    preamp warms the incoming character up and crossfades to it. */
class CharacterVoice
{
public:
    /** Allocates: every part for the spec's rate, block and latency. Then reset. */
    void prepare (const StageSpec& spec);
    /** At rest, its model weight as setModelReady last said. */
    void reset() noexcept;

    /** The character the voice plays after the next reset or start. */
    void select (CharacterId newCharacter) noexcept { character = newCharacter; }
    /** Whether its model plays from the first pass after a reset or start, without a fade. */
    void setModelReady (bool ready) noexcept { model.setModelReady (ready); }

    /** Plays a character from rest (its model as setModelReady says, at its
        quality at once), the kernel's envelopes and filters taken over from the
        voice heard, as one character's kernel leaves them to the next. */
    void start (CharacterId newCharacter, const CharacterVoice& heard, CharacterModels& models) noexcept;

    /** Its model alone over a stretch heard before, at the settings' drive and
        quality, its output dropped: what the model remembers of the past. */
    void primeModel (const juce::AudioBuffer<float>& buffer, int numChannels, CharacterModels& models, const VoiceSettings& settings) noexcept
    {
        model.prime (buffer, numChannels, models, character, settings);
    }

    /** Its equaliser and its kernel at the host's rate over a stretch heard long
        before, in place, output dropped (KernelPath::followAtHostRate): the slow
        memories of its kernel, cheaply, before the voice itself plays on. */
    void primeKernel (juce::AudioBuffer<float>& buffer, int numChannels, const VoiceSettings& settings) noexcept;

    /** The voice's sound of the pass, in place, at the settings' push, texture
        and quality; returns the largest change the character made to a sample
        (kernel or blend). */
    float process (juce::AudioBuffer<float>& buffer, int numChannels, CharacterModels& models, const VoiceSettings& settings) noexcept;

    CharacterId getCharacter() const noexcept { return character; }
    const KernelPath& getKernelPath() const noexcept { return kernelPath; }
    const ModelPath& getModelPath() const noexcept { return model.getPath(); }

private:
    KernelCourse kernelCourse (const VoiceSettings& settings) const noexcept;

    CharacterEqualiser equaliser;
    KernelPath kernelPath;
    ModelBranch model;
    CharacterId character = CharacterId::discrete12;
};
} // namespace zarvek::pre
