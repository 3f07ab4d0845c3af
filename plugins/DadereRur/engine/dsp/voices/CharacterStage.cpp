/*
 * Plays the heard voice over each pass in place and, during a change, the other voice into a
 * buffer of its own, then blends the two. The switch holds the index of the heard voice, so the
 * voices trade roles without being copied. The plan set by pace has to be in place before follow,
 * since a change starts with the warm-up paced last.
 */
#include "CharacterStage.h"

#include "plugins/DadereRur/engine/dsp/levels/Meters.h"

namespace zarvek::pre
{
void CharacterStage::prepare (const StageSpec& spec)
{
    incomingPass.setSize (std::max (1, spec.numChannels), std::max (1, spec.maximumBlockSize));
    prepareStages (spec, voices[0], voices[1], change);
    priming.prepare (spec);
    for (const bool offline : { false, true })
        for (int quality = 0; quality < 3; ++quality)
            plans[offline ? 1 : 0][(size_t) quality] = ChangePlan::forBlock (spec.sampleRate, quality, offline);
}

void CharacterStage::pace (const BlockContext& block) noexcept
{
    // The clamp keeps an unexpected quality inside the three plans of the row.
    plan = plans[block.offline ? 1 : 0][(size_t) juce::jlimit (0, 2, block.quality)];
    change.pace (plan.warmUp);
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
    // The first request after a reset changes the heard character at once, so its voice has to be
    // pointed at the new one here. During a change this still names the old character.
    heardVoice().select (getHeardCharacter());
}

std::optional<CharacterTakeover> CharacterStage::takeoverWithin (int passLength) const noexcept
{
    if (const auto end = change.fadeEndWithin (passLength))
        return CharacterTakeover { *end, characterAt (change.getIncomingIndex()) };
    return std::nullopt;
}

void CharacterStage::startIncoming (const VoiceSettings& settings) noexcept
{
    // True once per start, so later passes of the same change leave the voice running; a newer
    // choice during the warm-up raises it again.
    if (! change.takeIncomingStart())
        return;
    const auto incoming = characterAt (change.getIncomingIndex());
    auto& voice = incomingVoice();
    voice.setModelReady (settings.quality != 0 && models.isReady (incoming));
    voice.start (incoming, heardVoice(), models);
    priming.begin (settings, plan);
}

void CharacterStage::playIncoming (const juce::AudioBuffer<float>& pass, int n, const VoiceSettings& settings) noexcept
{
    const int length = pass.getNumSamples();
    const int liveFrom = priming.catchUp (incomingVoice(), models);
    // Samples of incomingPass before liveFrom keep old content, which is harmless only while the
    // crossfade gives them a share of 0.
    if (liveFrom >= length)
        return;

    const int liveLength = length - liveFrom;
    for (int c = 0; c < n; ++c)
        incomingPass.copyFrom (c, liveFrom, pass, c, liveFrom, liveLength);
    juce::AudioBuffer<float> live (incomingPass.getArrayOfWritePointers(), n, liveFrom, liveLength);
    // The voice works in place through a view of incomingPass. The settings take the whole pass's
    // length, not liveLength: with 256 samples and liveFrom at 100, it is from (100, 256).
    incomingVoice().process (live, n, models, settings.from (liveFrom, length));
}

void CharacterStage::process (juce::AudioBuffer<float>& pass, const PassContext& context, PassFindings& findings) noexcept
{
    const int n = context.numChannels;
    const VoiceSettings settings { context.block.quality, context.block.offline, context.controls.push(), context.controls.texture };
    // The priming has to record the pass before the heard voice overwrites it below.
    priming.append (pass, n);
    startIncoming (settings);

    auto& found = findings.character;
    // Kept from before the crossfade, which may end the change, so that the findings still
    // describe the pass as it was played.
    const bool changing = change.hasIncoming();
    found.incoming.reset();
    if (changing)
    {
        found.incoming = characterAt (change.getIncomingIndex());
        // The last argument reuses the storage from prepare, so nothing is allocated while the
        // pass fits in it.
        incomingPass.setSize (n, pass.getNumSamples(), false, false, true);
        playIncoming (pass, n, settings);
    }
    // Overwrites pass, so the incoming voice must have taken its input already.
    found.activity = heardVoice().process (pass, n, models, settings);
    if (changing)
        change.crossfade (pass, incomingPass, n);
    found.incomingShares = changing ? change.fadeShares() : nullptr;
    // Read after the crossfade: if the fade has just ended, character and voice are both the new
    // ones.
    found.drive = driveMeterValue (getHeardCharacter(), &heardVoice().getKernelPath().getState (0), n, settings.push.headroomUsed.end,
                                   settings.push.inputHeat.end);
}
} // namespace zarvek::pre
