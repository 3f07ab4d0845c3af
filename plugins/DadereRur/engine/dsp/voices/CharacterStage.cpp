#include "CharacterStage.h"

#include "plugins/DadereRur/engine/dsp/levels/Meters.h"

namespace zarvek::pre
{
void CharacterStage::prepare (const StageSpec& spec)
{
    incomingPass.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));
    prepareStages (spec, voices[0], voices[1], change);
    priming.prepare (spec, change.getWarmUpLength());
}

void CharacterStage::reset() noexcept
{
    resetStages (voices[0], voices[1], change);
    priming.reset();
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

std::optional<CharacterTakeover> CharacterStage::takeoverWithin (int passLength) const noexcept
{
    if (const auto end = change.fadeEndWithin (passLength))
        return CharacterTakeover { *end, characterAt (change.getIncomingIndex()) };
    return std::nullopt;
}

void CharacterStage::startIncoming (const PassContext& context) noexcept
{
    if (! change.takeIncomingStart())
        return;
    const auto incoming = characterAt (change.getIncomingIndex());
    auto& voice = incomingVoice();
    voice.setModelReady (context.block.quality != 0 && models.isReady (incoming));
    voice.start (incoming, heardVoice(), models);
    priming.begin (context);
}

void CharacterStage::playIncoming (const juce::AudioBuffer<float>& pass, const PassContext& context) noexcept
{
    const int n = context.numChannels, length = pass.getNumSamples();
    const int liveFrom = priming.catchUp (incomingVoice(), models);
    if (liveFrom >= length)
        return;

    const int liveLength = length - liveFrom;
    for (int c = 0; c < n; ++c)
        incomingPass.copyFrom (c, liveFrom, pass, c, liveFrom, liveLength);
    juce::AudioBuffer<float> live (incomingPass.getArrayOfWritePointers(), n, liveFrom, liveLength);
    auto liveContext = context;
    liveContext.push.headroomUsed = context.push.headroomUsed.from (liveFrom, length);
    liveContext.push.inputHeat = context.push.inputHeat.from (liveFrom, length);
    liveContext.texture = context.texture.from (liveFrom, length);
    incomingVoice().process (live, n, models, liveContext);
}

void CharacterStage::process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept
{
    const int n = context.numChannels;
    priming.append (pass, n);
    startIncoming (context);

    const bool changing = change.hasIncoming();
    context.incoming.reset();
    if (changing)
    {
        context.incoming = characterAt (change.getIncomingIndex());
        incomingPass.setSize (n, pass.getNumSamples(), false, false, true);
        playIncoming (pass, context);
    }
    context.activity = heardVoice().process (pass, n, models, context);
    if (changing)
        change.crossfade (pass, incomingPass, n);
    context.incomingShares = changing ? change.fadeShares() : nullptr;
    context.drive = driveMeterValue (getHeardCharacter(), &heardVoice().getKernelPath().getState (0), n, context.push.headroomUsed.end,
                                     context.push.inputHeat.end);
}
} // namespace zarvek::pre
