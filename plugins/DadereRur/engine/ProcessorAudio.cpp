/*
 * Takes a host block through the console connection, the bypass fader and the preamp chain. Normal
 * and bypassed calls share one routine, which adopts the current console membership, works out
 * whether the processed or the original signal is wanted, and lets the fader call back into the
 * chain or the dry metering. Results of that set-up, such as the membership and tone values,
 * travel to the callbacks in members, so they must be set before the fader runs.
 */
#include "DadereRurAudioProcessor.h"

#include "Meters.h"

namespace
{
/** The console's A/B acknowledgement. */
constexpr std::int32_t abSettling = 0;
constexpr std::int32_t abProcessed = 1;
constexpr std::int32_t abOriginal = 2;
} // namespace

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
    levelMatch.applyResetRequest();
    // Flush-to-zero and denormals-are-zero for the whole block; restored on return.
    const juce::ScopedNoDenormals noDenormals;

    // Outputs without a matching input may hold leftover data, so they are silenced.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Adopts the membership the message thread published; the one it replaces stops counting.
    blockMembership = &connection.beginAudioBlock();

    const auto compare = blockMembership->compare.readCompareState();
    const bool originalRequested = blockMembership->ready && compare.original;
    // Needs exactly one bus in the group: with none or with two the console stays inactive and the
    // tone falls back to default values.
    consoleActive = blockMembership->ready && blockMembership->group != 0 && compare.busCount == 1;

    const auto tone = consoleActive ? connection.getToneChannel().readTone (blockMembership->group) : zarvek::console::ToneValues {};
    tonePreDriveDb = tone.preDriveDb;
    toneAlive = tone.aliveFactor;
    chain.setAliveTarget (toneAlive);

    const bool processWet = ! bypassed && ! originalRequested;
    const bool publishTelemetry = processWet && consoleActive;
    // An instance that is bypassed, plays the original or has no active console withdraws its
    // telemetry at once, even if the fader still runs the chain for a fade.
    if (! publishTelemetry)
        blockMembership->telemetry.markInactive();

    bypassFader.process (
        buffer, processWet,
        [this, publishTelemetry] (juce::AudioBuffer<float>& pass) { runChainPass (pass, publishTelemetry); },
        [this] (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& delayedDry, int numSamples)
        { meterDryPass (input, delayedDry, numSamples); });

    acknowledgeCompare (processWet, originalRequested);

    // Only now may the message thread free the memberships this block has left.
    connection.endAudioBlock();
}

void DadereRurAudioProcessor::runChainPass (juce::AudioBuffer<float>& pass, bool publishTelemetry) noexcept
{
    zarvek::pre::PreampChain::PassContext context;
    context.models = this;
    context.offline = isNonRealtime();
    // A bounce may use another quality than live playback; 0 keeps the model from running in the
    // chain.
    context.quality = context.offline ? getBounceQuality() : getRealtimeQuality();
    context.mixLinked = publishMixLinkForBlock (blockMembership->group);
    context.consoleActive = consoleActive;
    context.publishTelemetry = publishTelemetry;
    context.tonePreDriveDb = tonePreDriveDb;
    context.toneAlive = toneAlive;
    context.telemetry = &blockMembership->telemetry;
    chain.process (pass, context);
}

void DadereRurAudioProcessor::meterDryPass (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& delayedDry,
                                            int numSamples) noexcept
{
    float inputPeak = 0.0f, outputPeak = 0.0f;
    for (int c = 0; c < input.getNumChannels(); ++c)
    {
        inputPeak = std::max (inputPeak, input.getMagnitude (c, 0, numSamples));
        outputPeak = std::max (outputPeak, delayedDry.getMagnitude (c, 0, numSamples));
    }

    zarvek::pre::decayMeter (inputPeakMeter, zarvek::pre::peakMeterDecay, inputPeak);
    zarvek::pre::decayMeter (outputPeakMeter, zarvek::pre::peakMeterDecay, outputPeak);
    // No character works on a dry pass, so these two drop to 0 at once while the peak meters
    // decay.
    characterActivityMeter.exchange (0.0f);
    driveMeter.exchange (0.0f);
}

void DadereRurAudioProcessor::acknowledgeCompare (bool processWet, bool originalRequested) noexcept
{
    if (blockMembership->compare.isBus())
        return;

    std::int32_t state = abSettling;
    // Asked after the fader has run, so a fade still under way reports settling. The answer
    // follows the console's request and not the bypass: a settled bypassed block with no original
    // requested reports abProcessed.
    if (bypassFader.isSettled (processWet))
        state = originalRequested ? abOriginal : abProcessed;
    blockMembership->compare.acknowledge (state);
}
