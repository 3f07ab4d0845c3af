#pragma once

#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "ModelPath.h"
#include "CharacterModels.h"
#include "plugins/DadereRur/engine/dsp/pass/VoiceSettings.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** A voice's model branch: what it takes of the pass, the character's model
    (from the models the characters share) between its drive and its return,
    the alignment with the kernel path and the blend into it. */
class ModelBranch
{
public:
    /** Allocates: the model path and the FIR for the spec. Then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    /** Whether the model plays from the first pass after a reset, without a fade. */
    void setModelReady (bool ready) noexcept { path.setModelReady (ready); }

    /** Before the kernel path: decides the pass at the settings' quality and
        keeps the signal for the model; returns whether the character's side
        part joins the blend. */
    bool take (const juce::AudioBuffer<float>& pass, int numChannels, CharacterModels& models, CharacterId character, const VoiceSettings& settings) noexcept;

    /** After the kernel path: drives the model, runs it and blends its return
        into the pass (the side part too when take said so). Returns the
        largest change the blend made to a sample. */
    float blendInto (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& side, int numChannels, CharacterModels& models,
                     CharacterId character, const VoiceSettings& settings) noexcept;

    /** The model alone over a stretch of signal heard before, at the settings'
        drive and quality, its output dropped: its memory, DC blocker and alignment
        fill as if the stretch had played. Nothing when the model would not play. */
    void prime (const juce::AudioBuffer<float>& signal, int numChannels, CharacterModels& models, CharacterId character,
                const VoiceSettings& settings) noexcept;

    const ModelPath& getPath() const noexcept { return path; }

private:
    ModelPath path;
    Fir256 fir;
    bool useSide = false;
};
} // namespace zarvek::pre
