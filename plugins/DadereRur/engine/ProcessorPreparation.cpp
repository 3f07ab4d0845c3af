#include "DadereRurAudioProcessor.h"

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

    sampleRate = modelRate = juce::jlimit (lowestRate, highestRate, hostRate);
    modelBlockSize = juce::jlimit (1, longestPass, maximumBlockSize);
    for (auto& state : modelLoadState)
        state.exchange (0);

    // Every character loads on this thread; one that fails plays its kernel path alone.
    int modelLatency = 0;
    for (int index = 0; index < numPreamps; ++index)
        if (loadPreampModel (index))
            modelLatency = std::max (modelLatency, modelBanks[static_cast<size_t> (index)].getAlignedLatency());

    const zarvek::StageSpec spec { sampleRate, modelBlockSize, getTotalNumInputChannels(),
                                   zarvek::pre::chainLatencyFor (sampleRate, modelLatency) };
    chain.prepare (spec, isCurrentModelReady());
    clearMeters();

    // The framework tells the host only when the latency really changes.
    setLatencySamples (chain.getReportedLatency());

    bypassFader.setWet (! consoleSession.requestsOriginal());
    bypassFader.prepare (spec.withLatency (static_cast<float> (chain.getReportedLatency())));
}

void DadereRurAudioProcessor::reset()
{
    bypassFader.reset();
    chain.reset (isCurrentModelReady());
    clearMeters();
}

bool DadereRurAudioProcessor::isCurrentModelReady() const noexcept
{
    const int quality = isNonRealtime() ? getBounceQuality() : getRealtimeQuality();
    return quality != 0 && isModelReady (getPreampIndex());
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

bool DadereRurAudioProcessor::isModelReady (int preampIndex) const noexcept
{
    return isPreampModelReady (preampIndex) && modelBanks[static_cast<size_t> (preampIndex)].isPrepared();
}

bool DadereRurAudioProcessor::runModel (int preampIndex, juce::AudioBuffer<float>& buffer, int numChannels, int quality,
                                        bool offline) noexcept
{
    return isModelReady (preampIndex) && modelBanks[static_cast<size_t> (preampIndex)].process (buffer, numChannels, quality, offline);
}
