#include "VuzizaDorAudioProcessor.h"

namespace
{
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 768000.0;

/** Nothing runs between the fader's copies yet: the processed sound is the input. */
constexpr int chainLatency = 0;
} // namespace

void VuzizaDorAudioProcessor::prepareToPlay (double hostRate, int maximumBlockSize)
{
    const zarvek::StageSpec spec { juce::jlimit (lowestRate, highestRate, hostRate), std::max (1, maximumBlockSize),
                                   std::max (1, getTotalNumInputChannels()), static_cast<float> (chainLatency) };

    // The framework tells the host only when the latency really changes.
    setLatencySamples (chainLatency);

    bypassFader.setWet (! consoleSession.requestsOriginal());
    bypassFader.prepare (spec);
}

void VuzizaDorAudioProcessor::reset()
{
    bypassFader.reset();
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
    if (gainMatchResetRequested.exchange (false))
    {
        applyPendingOutput.exchange (false);
        switchGainMatchOff.exchange (false);
    }

    // Flush-to-zero and denormals-are-zero for the whole block; restored on return.
    const juce::ScopedNoDenormals noDenormals;

    // The BUS takes part in its console every block, processed or not.
    const auto console = consoleSession.beginBlock (bypassed);

    bypassFader.process (
        buffer, console.processWet,
        [] (juce::AudioBuffer<float>&) {},
        [] (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, int) {});

    consoleSession.endBlock (bypassFader.isSettled (console.processWet));
}
