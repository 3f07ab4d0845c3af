/*
 * Runs the audio callbacks of the PRE. Normal and bypassed blocks take the same path: the console
 * session opens the block, the bypass fader calls back for chain processing or dry metering, and
 * the session closes the block with the fader's state. consoleBlock is set before the fader runs
 * because the chain pass reads its group, tone and telemetry.
 */
#include "DadereRurAudioProcessor.h"

#include "InstanceRegistry.h"
#include "plugins/DadereRur/engine/dsp/levels/Meters.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"

namespace zarvek
{
void DadereRurAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudioBlock (buffer, false);
}

void DadereRurAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudioBlock (buffer, true);
}

void DadereRurAudioProcessor::processAudioBlock (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    // A switch between live and offline rendering clears the old audio state before this block is
    // processed.
    if (renderingModeChanged())
        reset();

    gainMatch.applyResetRequest();
    // Flush-to-zero and denormals-are-zero for the whole block; restored on return.
    const juce::ScopedNoDenormals noDenormals;

    // JUCE does not promise silence in output channels that have no matching input, so they are
    // cleared before anything reads them.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Adopts the membership the message thread published; the one it replaces stops counting.
    consoleBlock = consoleSession.beginBlock (bypassed);
    chain.setAliveTarget (consoleBlock.tone.aliveFactor);

    bypassFader.process (
        buffer, consoleBlock.processWet,
        [this] (juce::AudioBuffer<float>& pass) { runChainPass (pass); },
        [this] (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& delayedDry, int numSamples)
        { meterDryPass (input, delayedDry, numSamples); });

    // The session learns whether the fader has finished moving to the requested side, which can be
    // known only after the fader has run.
    consoleSession.endBlock (bypassFader.isSettled (consoleBlock.processWet));
}

void DadereRurAudioProcessor::runChainPass (juce::AudioBuffer<float>& pass) noexcept
{
    zarvek::pre::BlockContext context;
    context.offline = isNonRealtime();
    context.quality = currentQuality();
    // Publishing happens inside the pass, with the group this block adopted, so the flag and the
    // group belong to the same console.
    context.mixLinked = publishMixLinkForBlock (consoleBlock.membership->group);
    context.consoleActive = consoleBlock.active;
    context.publishTelemetry = consoleBlock.publishTelemetry;
    context.tonePreDriveDb = consoleBlock.tone.preDriveDb;
    context.toneAlive = consoleBlock.tone.aliveFactor;
    context.telemetry = &consoleBlock.membership->telemetry;

    // The chain has heard only silence since the preparation or the reset, and is at
    // rest: it starts afresh on the first sound (FirstSound).
    const int soundAt = firstSound.findIn (pass, pass.getNumChannels());
    // An index equal to the block length means there is no split to make, and the chain takes the
    // block whole.
    if (soundAt == pass.getNumSamples())
    {
        chain.process (pass, context);
        return;
    }

    // Both buffers point into the memory of pass, so the chain writes its result in place. With
    // 512 samples and sound at 200, silence covers samples 0 to 199 and sound the remaining 312.
    juce::AudioBuffer<float> silence (pass.getArrayOfWritePointers(), pass.getNumChannels(), 0, soundAt);
    juce::AudioBuffer<float> sound (pass.getArrayOfWritePointers(), pass.getNumChannels(), soundAt, pass.getNumSamples() - soundAt);
    if (soundAt > 0)
        chain.process (silence, context);
    // The reset falls exactly between the two parts: earlier it would be followed by the silent
    // samples, later it would cut into the sound. The first part is skipped when the sound starts
    // at sample 0.
    chain.reset (context.quality);
    firstSound.heard();
    chain.process (sound, context);
}

bool DadereRurAudioProcessor::publishMixLinkForBlock (std::uint64_t blockGroup) noexcept
{
    constexpr float onThreshold = 0.5f;
    auto& registry = zarvek::pre::instanceRegistry();
    // The own flag is published before asking, so this instance's switch counts in the same block.
    // A switch reads 0 or 1, hence the threshold of 0.5.
    registry.publishSlot (registrySlot, registrySerial, plainValue (zarvek::pre::ids::mixLink) > onThreshold, blockGroup);
    return registry.anyLinked (blockGroup);
}

void DadereRurAudioProcessor::meterDryPass (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& delayedDry,
                                            int numSamples) noexcept
{
    float inputPeak = 0.0f, outputPeak = 0.0f;
    for (int c = 0; c < input.getNumChannels(); ++c)
    {
        // Each meter takes the loudest channel. The output reading uses the delayed dry signal,
        // since that is what is heard in place of the chain.
        inputPeak = std::max (inputPeak, input.getMagnitude (c, 0, numSamples));
        outputPeak = std::max (outputPeak, delayedDry.getMagnitude (c, 0, numSamples));
    }

    zarvek::pre::decayMeter (inputPeakMeter, zarvek::pre::peakMeterDecay, inputPeak, numSamples, getSampleRate());
    zarvek::pre::decayMeter (outputPeakMeter, zarvek::pre::peakMeterDecay, outputPeak, numSamples, getSampleRate());
    // Activity and drive describe the chain's work, so they drop to zero at once instead of
    // decaying like the peaks.
    characterActivityMeter.exchange (0.0f);
    driveMeter.exchange (0.0f);
}
} // namespace zarvek
