#include "DadereRurAudioProcessor.h"

namespace zarvek
{
namespace
{
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 768000.0;

/** The longest pass the chain runs: a longer host block is processed in passes of this
    length, so that no buffer of the chain or the models grows with the host's block. */
constexpr int longestPass = 1024;
} // namespace

void DadereRurAudioProcessor::prepareToPlay (double hostRate, int maximumBlockSize)
{
    consoleSession.withdrawBlockMarks();

    // Every character's model loads on this thread; one that fails plays its kernel path alone.
    const zarvek::StageSpec spec { juce::jlimit (lowestRate, highestRate, hostRate), juce::jlimit (1, longestPass, maximumBlockSize),
                                   getTotalNumInputChannels() };
    chain.prepare (spec, currentQuality());
    clearMeters();

    // The framework tells the host only when the latency really changes.
    setLatencySamples (chain.getReportedLatency());

    bypassFader.setWet (! consoleSession.requestsOriginal());
    bypassFader.prepare (spec.withLatency (static_cast<float> (chain.getReportedLatency())));
    firstSound.expect();
    notePreparedMode();
}

void DadereRurAudioProcessor::reset()
{
    bypassFader.reset();
    chain.reset (currentQuality());
    firstSound.expect();
    clearMeters();
}

void DadereRurAudioProcessor::clearMeters() noexcept
{
    inputPeakMeter.exchange (0.0f);
    outputPeakMeter.exchange (0.0f);
    characterActivityMeter.exchange (0.0f);
    driveMeter.exchange (0.0f);
}

void DadereRurAudioProcessor::releaseResources()
{
    consoleSession.withdrawBlockMarks();
}
} // namespace zarvek
