#pragma once

#include "CharacterEqualiser.h"
#include "CharacterPush.h"
#include "Fir256.h"
#include "KernelPath.h"
#include "ModelPath.h"
#include "ModelStage.h"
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
    /** What a pass hands the voice besides its samples. */
    struct PassContext
    {
        CharacterPush push;
        PieceRamp texture; ///< percent
        int quality = 1;   ///< 0 ECO (no model), 1 NORMAL, 2 HIGH
        bool offline = false;
    };

    /** Allocates: every part for the spec's rate, block and latency. Then reset. */
    void prepare (const StageSpec& spec);
    /** At rest, its model weight as setModelReady last said. */
    void reset() noexcept;

    /** The character the voice plays after the next reset or start. */
    void select (CharacterId newCharacter) noexcept { character = newCharacter; }
    /** Whether its model plays from the first pass after a reset or start, without a fade. */
    void setModelReady (bool ready) noexcept { modelPath.setModelReady (ready); }

    /** Plays a character from rest (its model as setModelReady says), the
        kernel's envelopes and filters taken over from the voice heard, as one
        character's kernel leaves them to the next. */
    void start (CharacterId newCharacter, const CharacterVoice& heard) noexcept;

    /** The voice's sound of the pass, in place; returns the largest change the
        character made to a sample (kernel or blend). */
    float process (juce::AudioBuffer<float>& buffer, int numChannels, ModelStage& models, const PassContext& context) noexcept;

    CharacterId getCharacter() const noexcept { return character; }
    const KernelPath& getKernelPath() const noexcept { return kernelPath; }
    const ModelPath& getModelPath() const noexcept { return modelPath; }

private:
    CharacterEqualiser equaliser;
    KernelPath kernelPath;
    Fir256 fir;
    ModelPath modelPath;
    CharacterId character = CharacterId::discrete12;
};
} // namespace zarvek::pre
