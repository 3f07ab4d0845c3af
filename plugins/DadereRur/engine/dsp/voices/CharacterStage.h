#pragma once

#include "CharacterSwitch.h"
#include "CharacterVoice.h"
#include "IncomingPriming.h"
#include "plugins/DadereRur/engine/dsp/model/CharacterModels.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <array>

namespace zarvek::pre
{
/** The characters: the one heard, in its voice over the characters' models,
    and while "model" changes the incoming one in a second voice, primed from
    what the voices heard during the switch's warm-up, then crossfaded in. */
class CharacterStage
{
public:
    /** The characters' models, prepared by their owner before this stage. */
    explicit CharacterStage (CharacterModels& characterModels) : models (characterModels) {}

    /** Allocates: both voices for the spec's rate, block and latency, the switch,
        the priming and the incoming pass. Then reset. */
    void prepare (const StageSpec& spec);
    /** The selected character heard at once by the first voice, nothing changing. */
    void reset() noexcept;

    /** The character the next prepare or reset starts with, its model playing
        from the first pass when it is ready and the quality is not 0. */
    void select (int preampIndex, int quality) noexcept;

    /** How the block renders, before follow: the plan of a change that starts in it. */
    void pace (const BlockContext& block) noexcept;
    /** Asks for the character "model" names; the first pass after a prepare or reset takes it at once. */
    void follow (const ChainParameters& parameters) noexcept;
    CharacterId getHeardCharacter() const noexcept { return characterAt (change.getCurrentIndex()); }
    /** Where in a pass of this length the incoming character takes the heard one's place, if it does. */
    std::optional<CharacterTakeover> takeoverWithin (int passLength) const noexcept;

    /** The heard voice's sound of the pass, and the incoming one's crossfaded in
        while the preamp changes, at the input's heat; into the findings: the
        incoming character and its shares, the character's activity and how
        hard it is driven. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept;

    const CharacterSwitch& getSwitch() const noexcept { return change; }
    /** The model path of the voice heard. */
    const ModelPath& getModelPath() const noexcept { return heardVoice().getModelPath(); }

private:
    CharacterVoice& heardVoice() noexcept { return voices[(size_t) change.getHeardVoice()]; }
    const CharacterVoice& heardVoice() const noexcept { return voices[(size_t) change.getHeardVoice()]; }
    CharacterVoice& incomingVoice() noexcept { return voices[(size_t) (1 - change.getHeardVoice())]; }
    /** Starts the incoming voice from rest, to be primed, when a change begins. */
    void startIncoming (const VoiceSettings& settings) noexcept;
    /** Primes the incoming voice as far as due, then plays its sound of the pass
        into the incoming pass from where it goes on live (nothing while it is not level yet). */
    void playIncoming (const juce::AudioBuffer<float>& pass, int numChannels, const VoiceSettings& settings) noexcept;

    CharacterModels& models;
    std::array<CharacterVoice, 2> voices;
    CharacterSwitch change;
    IncomingPriming priming;
    /** The plans of changes in realtime and offline blocks (outer), by quality, at the prepared rate. */
    std::array<std::array<ChangePlan, 3>, 2> plans {};
    ChangePlan plan;
    /** The incoming voice's pass while the preamp changes. */
    juce::AudioBuffer<float> incomingPass;
};
} // namespace zarvek::pre
