#include "ImpulseConvolution.h"

#include <algorithm>

namespace zarvek::bus
{
namespace
{
    constexpr int pastInputs = ImpulseConvolution::headLength - 1;
}

void ImpulseConvolution::prepare (const juce::AudioBuffer<float>& response, const StageSpec& spec)
{
    channels = juce::jlimit (1, maxChannels, spec.numChannels);
    const int block = std::max (1, spec.maximumBlockSize);
    const int length = response.getNumSamples();

    head.setSize (maxChannels, headLength);
    head.clear();
    // At least one tap behind the head, silent when the response is that short.
    juce::AudioBuffer<float> rest (maxChannels, std::max (1, length - headLength));
    rest.clear();
    for (int c = 0; c < maxChannels && response.getNumChannels() > 0; ++c)
    {
        // A mono response serves both channels.
        const int source = std::min (c, response.getNumChannels() - 1);
        head.copyFrom (c, 0, response, source, 0, std::min (length, headLength));
        if (length > headLength)
            rest.copyFrom (c, 0, response, source, headLength, length - headLength);
    }

    // The framework queues the response for its loading thread, but its
    // prepare runs (or waits for) what is queued and builds the engine itself:
    // the response is in use from the first sample, whatever that thread does.
    tail.loadImpulseResponse (std::move (rest), spec.sampleRate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                              juce::dsp::Convolution::Normalise::no);
    // Prepared for calls of the head's length, so its blocks, buffers and
    // latency are the same whatever the host's block size.
    tail.prepare ({ spec.sampleRate, static_cast<juce::uint32> (headLength), static_cast<juce::uint32> (maxChannels) });
    jassert (tail.getLatency() == headLength);

    history.setSize (maxChannels, pastInputs + block);
    headSums.setSize (1, block);
    prepared = true;
    reset();
}

void ImpulseConvolution::reset() noexcept
{
    tail.reset();
    history.clear();
}

void ImpulseConvolution::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = static_cast<int> (block.getNumSamples());
    const int used = std::min (channels, static_cast<int> (block.getNumChannels()));
    if (! prepared || n == 0 || n > history.getNumSamples() - pastInputs)
        return;

    for (int c = 0; c < used; ++c)
        history.copyFrom (c, pastInputs, block.getChannelPointer (static_cast<size_t> (c)), n);

    const auto ours = block.getSubsetChannelBlock (0, static_cast<size_t> (used));
    for (int start = 0; start < n; start += headLength)
    {
        auto part = ours.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (std::min (headLength, n - start)));
        tail.process (juce::dsp::ProcessContextReplacing<float> (part));
    }

    for (int c = 0; c < used; ++c)
    {
        addHead (c, block.getChannelPointer (static_cast<size_t> (c)), n);
        float* past = history.getWritePointer (c);
        std::copy (past + n, past + n + pastInputs, past);
    }
}

void ImpulseConvolution::addHead (int channel, float* samples, int numSamples) noexcept
{
    // Every output sample sums its taps in the same order, whatever the call;
    // tap by tap over the call, so that the sums run side by side in vectors.
    const float* taps = head.getReadPointer (channel);
    const float* newest = history.getReadPointer (channel) + pastInputs;
    float* sums = headSums.getWritePointer (0);
    std::fill (sums, sums + numSamples, 0.0f);
    for (int k = 0; k < headLength; ++k)
    {
        const float tap = taps[k];
        const float* input = newest - k;
        for (int i = 0; i < numSamples; ++i)
            sums[i] += tap * input[i];
    }
    for (int i = 0; i < numSamples; ++i)
        samples[i] += sums[i];
}
} // namespace zarvek::bus
