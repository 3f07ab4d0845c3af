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
    withdrawConsoleMarks();

    sampleRate = modelRate = juce::jlimit (lowestRate, highestRate, hostRate);
    modelBlockSize = juce::jlimit (1, longestPass, maximumBlockSize);
    for (auto& state : modelLoadState)
        state.exchange (0);

    const int preamp = getPreampIndex();
    const int channels = getTotalNumInputChannels();
    chain.prepareOversampling (sampleRate, modelBlockSize, channels);

    // Every character loads on this thread; one that fails plays its kernel path alone.
    int modelLatency = 0;
    for (int index = 0; index < numPreamps; ++index)
        if (loadPreampModel (index))
            modelLatency = std::max (modelLatency, modelBanks[static_cast<size_t> (index)].getAlignedLatency());

    zarvek::pre::PreampChain::Preparation preparation;
    preparation.sampleRate = sampleRate;
    preparation.blockSize = modelBlockSize;
    preparation.numChannels = channels;
    preparation.modelLatency = modelLatency;
    const int quality = isNonRealtime() ? getBounceQuality() : getRealtimeQuality();
    preparation.modelReady = quality != 0 && isModelReady (preamp);
    chain.prepare (preparation);

    inputPeakMeter.exchange (0.0f);
    outputPeakMeter.exchange (0.0f);
    characterActivityMeter.exchange (0.0f);
    driveMeter.exchange (0.0f);

    // The framework tells the host only when the latency really changes.
    setLatencySamples (chain.getReportedLatency());

    bypassFader.prepare (sampleRate, modelBlockSize, channels, chain.getReportedLatency(), ! consoleRequestsOriginal());
}

void DadereRurAudioProcessor::releaseResources()
{
    withdrawConsoleMarks();
}

void DadereRurAudioProcessor::withdrawConsoleMarks() noexcept
{
    if (auto* membership = connection.audioMembership)
    {
        membership->telemetry.markInactive();
        membership->compare.withdrawAcknowledgement();
    }
}

bool DadereRurAudioProcessor::consoleRequestsOriginal()
{
    const std::lock_guard<std::mutex> lock (connection.mutex);
    auto* membership = connection.currentMembership.load();
    return membership != nullptr && membership->ready && membership->compare.readCompareState().original;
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
