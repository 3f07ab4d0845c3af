#include "CharacterStage.h"

#include "plugins/DadereRur/engine/dsp/levels/Meters.h"

namespace zarvek::pre
{
void CharacterStage::prepare (const StageSpec& spec)
{
    incomingPass.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));
    prepareStages (spec, voices[0], voices[1], change);
}

void CharacterStage::reset() noexcept
{
    resetStages (voices[0], voices[1], change);
}

void CharacterStage::select (int preampIndex, int quality) noexcept
{
    change.select (preampIndex);
    for (auto& voice : voices)
    {
        voice.select (characterAt (preampIndex));
        voice.setModelReady (quality != 0 && models.isReady (characterAt (preampIndex)));
    }
}

void CharacterStage::follow (const ChainParameters& parameters) noexcept
{
    change.request (parameters.preampIndex());
    heardVoice().select (getHeardCharacter());
}

void CharacterStage::startIncoming (int quality) noexcept
{
    if (! change.takeIncomingStart())
        return;
    const auto incoming = characterAt (change.getIncomingIndex());
    auto& voice = incomingVoice();
    voice.setModelReady (quality != 0 && models.isReady (incoming));
    voice.start (incoming, heardVoice());
}

void CharacterStage::process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept
{
    const int n = context.numChannels;
    startIncoming (context.block.quality);

    const bool changing = change.hasIncoming();
    context.incoming.reset();
    if (changing)
    {
        context.incoming = characterAt (change.getIncomingIndex());
        incomingPass.setSize (n, pass.getNumSamples(), false, false, true);
        for (int c = 0; c < n; ++c)
            incomingPass.copyFrom (c, 0, pass, c, 0, pass.getNumSamples());
    }
    context.activity = heardVoice().process (pass, n, models, context);
    if (changing)
    {
        incomingVoice().process (incomingPass, n, models, context);
        change.crossfade (pass, incomingPass, n);
    }
    context.incomingShares = changing ? change.fadeShares() : nullptr;
    context.drive = driveMeterValue (getHeardCharacter(), &heardVoice().getKernelPath().getState (0), n, context.push.headroomUsed.end,
                                     context.push.inputHeat.end);
}
} // namespace zarvek::pre
