#include "DadereRurAudioProcessor.h"

namespace
{
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 768000.0;
} // namespace

void DadereRurAudioProcessor::prepareToPlay (double hostRate, int maximumBlockSize)
{
    withdrawConsoleMarks();

    sampleRate = modelRate = juce::jlimit (lowestRate, highestRate, hostRate);
    modelBlockSize = std::max (1, maximumBlockSize);
    for (auto& state : modelLoadState)
        state.exchange (0);

    const int channels = getTotalNumInputChannels();
    chain.prepareOversampling (sampleRate, modelBlockSize, channels);

    zarvek::pre::PreampChain::Preparation preparation;
    preparation.sampleRate = sampleRate;
    preparation.blockSize = modelBlockSize;
    preparation.numChannels = channels;
    preparation.modelLatency = 0;
    preparation.modelReady = false;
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
