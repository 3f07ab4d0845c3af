/*
 * Convolves a block in place without adding latency, by splitting the response in two. The first
 * headLength taps run as a direct sum over the input history, and the rest goes through a JUCE
 * convolution whose own latency equals the length cut off. process saves the input, lets the tail
 * replace the block, then adds the head and keeps the newest inputs for the next call.
 */
#include "ImpulseConvolution.h"

namespace zarvek::bus
{
namespace
{
    // The oldest input the last head tap reaches back to, counted from the current sample.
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
        // A response shorter than the head leaves the remaining taps at the zeros cleared above.
        head.copyFrom (c, 0, response, source, 0, std::min (length, headLength));
        if (length > headLength)
            rest.copyFrom (c, 0, response, source, headLength, length - headLength);
    }

    // Loaded before tail.prepare, so that the response is in use from the first call. Trimming
    // would shift the tail against the head, and normalising would change its level relative to
    // it.
    tail.loadImpulseResponse (std::move (rest), spec.sampleRate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                              juce::dsp::Convolution::Normalise::no);
    // Prepared for calls of the head's length, so its blocks, buffers and
    // latency are the same whatever the host's block size.
    tail.prepare ({ spec.sampleRate, static_cast<juce::uint32> (headLength), static_cast<juce::uint32> (maxChannels) });
    // The split rests on this: tap headLength + 3 is tap 3 of the rest and comes out headLength
    // samples later, at its original place.
    jassert (tail.getLatency() == headLength);

    history.setSize (maxChannels, pastInputs + block);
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

    // Must precede the tail, which overwrites the block that the head still needs as input.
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
        // Moves the last pastInputs inputs to the front; the ranges may overlap, which a forward
        // copy to a lower address allows.
        std::copy (past + n, past + n + pastInputs, past);
    }
}

void ImpulseConvolution::addHead (int channel, float* samples, int numSamples) noexcept
{
    // Every output sample sums its taps in the same order, whatever the call.
    const float* taps = head.getReadPointer (channel);
    // Points at the block's first input; at i = 0 the last tap reads index 0 of the history.
    const float* newest = history.getReadPointer (channel) + pastInputs;
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < headLength; ++k)
            sum += taps[k] * newest[i - k];
        samples[i] += sum;
    }
}
} // namespace zarvek::bus
