#include "VuzizaDorAudioProcessor.h"

#include <utility>

namespace zarvek
{
namespace
{
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 768000.0;
/** The fader hands the chain a host block whole up to this length and longer
    ones in passes of it: the chain cuts its own pieces at the analysis hops
    (shorter passes would only cut more, each with its own transforms in the
    convolution), and the dry copy stays at 64 kB whatever the host's block size. */
constexpr int longestPass = 8192;
} // namespace

void VuzizaDorAudioProcessor::prepareToPlay (double hostRate, int maximumBlockSize)
{
    const zarvek::StageSpec spec { juce::jlimit (lowestRate, highestRate, hostRate), std::max (1, maximumBlockSize),
                                   std::max (1, getTotalNumInputChannels()) };

    const auto& preparation = chain.prepare (spec);

    // The framework tells the host only when the latency really changes.
    setLatencySamples (preparation.reportedLatency);

    auto faderSpec = spec.withLatency (static_cast<float> (preparation.reportedLatency));
    faderSpec.maximumBlockSize = std::min (spec.maximumBlockSize, longestPass);
    bypassFader.setWet (! consoleSession.requestsOriginal());
    bypassFader.prepare (faderSpec);
    faderStartPending = true;
    notePreparedMode();
}

void VuzizaDorAudioProcessor::reset()
{
    bypassFader.reset();
    chain.reset();
    faderStartPending = true;
    // A new rendering starts: a match from the last one that the timer has not
    // applied yet would otherwise change "output" somewhere inside this one.
    applyPendingOutput.exchange (false);
    switchGainMatchOff.exchange (false);
}

void VuzizaDorAudioProcessor::releaseResources()
{
    consoleSession.withdrawBlockMarks();
}

void VuzizaDorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudioBlock (buffer, false);
}

void VuzizaDorAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudioBlock (buffer, true);
}

void VuzizaDorAudioProcessor::processAudioBlock (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    if (renderingModeChanged())
        reset();

    if (gainMatchResetRequested.exchange (false))
    {
        chain.abandonGainMatch();
        applyPendingOutput.exchange (false);
        switchGainMatchOff.exchange (false);
    }

    // Flush-to-zero and denormals-are-zero for the whole block; restored on return.
    const juce::ScopedNoDenormals noDenormals;

    // The BUS takes part in its console every block, processed or not.
    consoleBlock = consoleSession.beginBlock (bypassed);

    // Nothing has sounded since the preparation or the reset: the first block
    // plays processed or bypassed at once, as the host asks, without a fade.
    // (A call without samples, as hosts send to flush parameters, plays nothing.)
    if (buffer.getNumSamples() > 0 && std::exchange (faderStartPending, false))
    {
        bypassFader.setWet (consoleBlock.processWet);
        bypassFader.reset();
    }

    bypassFader.process (
        buffer, consoleBlock.processWet,
        [this] (juce::AudioBuffer<float>& pass) { runChainInHops (pass); },
        [this] (const juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry, int numSamples)
        { meterBypassedBlock (pass, delayedDry, numSamples); });

    consoleSession.endBlock (bypassFader.isSettled (consoleBlock.processWet));
}

void VuzizaDorAudioProcessor::runChainInHops (juce::AudioBuffer<float>& pass) noexcept
{
    zarvek::bus::BlockContext context;
    context.telemetry = consoleBlock.membership != nullptr ? &consoleBlock.membership->telemetry : nullptr;
    context.telemetryUsable = consoleBlock.active;
    context.offline = isNonRealtime();
    context.quality = context.offline ? getBounceQuality() : getRealtimeQuality();

    if (const auto finished = chain.process (pass, bypassFader.getDelayedDry(), context))
        handOverGainMatch (finished->output);
}

void VuzizaDorAudioProcessor::meterBypassedBlock (const juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry,
                                                  int numSamples) noexcept
{
    chain.meterBypassed (pass, delayedDry, numSamples);
}
} // namespace zarvek
