/*
 * Replaces a pass up and down through the kernel oversampler by one convolution with that pass's
 * measured impulse response. design has to run before process, because it sets the coefficients,
 * the chunk size and the history that process works with. Each chunk is placed behind its
 * channel's last 255 inputs, convolved back into the buffer, and its tail is kept, so the filter
 * runs on unbroken across chunks and buffers.
 */
#include "Fir256.h"

#include "Fir256Avx2.h"
#include "plugins/DadereRur/engine/dsp/cpu/InstructionSets.h"
#include "KernelOversampling.h"

namespace zarvek::pre
{
namespace
{
/** Sums outputs [first, first + Width) together so the compiler can keep them
    in vector registers; every output is the same plain dot product. */
template <int Width>
void convolveGroup (const std::array<float, Fir256::numTaps>& coefficients, const float* history, float* out) noexcept
{
    float sums[Width] {};
    for (int tap = 0; tap < Fir256::numTaps; ++tap)
    {
        const float c = coefficients[static_cast<size_t> (tap)];
        const float* window = history + tap;
        for (int k = 0; k < Width; ++k)
            sums[k] += c * window[k];
    }
    for (int k = 0; k < Width; ++k)
        out[k] = sums[k];
}
} // namespace

void Fir256::prepare (const StageSpec& spec)
{
    design (spec.numChannels, spec.maximumBlockSize, oversamplingStagesFor (spec.sampleRate));
}

void Fir256::design (int numChannels, int newBlockSize, int numStages)
{
    // The probe runs one block of 256 base-rate samples, so whatever the response still holds
    // after that is cut off.
    auto probe = makeKernelOversampler (1, numStages, numTaps);

    juce::AudioBuffer<float> impulse (1, numTaps);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);

    juce::dsp::AudioBlock<float> block (impulse);
    probe->processSamplesUp (block);
    probe->processSamplesDown (block);

    // Stored backwards: the response's first sample lands in coefficient 255, which meets
    // history[n + 255], the newest input of output n.
    for (int j = 0; j < numTaps; ++j)
        coefficients[static_cast<size_t> (j)] = impulse.getSample (0, numTaps - 1 - j);

    // At least 1, because process advances by blockSize and would never end with 0.
    blockSize = juce::jmax (1, newBlockSize);
    history.setSize (juce::jmax (1, numChannels), blockSize + historyLength);
    history.clear();
}

void Fir256::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), history.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float* channelHistory = history.getWritePointer (channel);

        // With a blockSize of 480, a buffer of 1000 samples runs as 480, 480 and 40.
        for (int start = 0; start < numSamples; start += blockSize)
            processChunk (samples + start, channelHistory, juce::jmin (blockSize, numSamples - start));
    }
}

void Fir256::processChunk (float* samples, float* channelHistory, int numSamples) noexcept
{
    // The input has to be in the history first, since the outputs overwrite samples.
    std::copy (samples, samples + numSamples, channelHistory + historyLength);

    static const bool useAvx2 = processorHasAvx2AndFma();
    if (useAvx2)
    {
        convolveFir256Avx2 (coefficients.data(), channelHistory, samples, numSamples);
    }
    else
    {
        int n = 0;
        for (; n + 32 <= numSamples; n += 32)
            convolveGroup<32> (coefficients, channelHistory + n, samples + n);
        for (; n + 8 <= numSamples; n += 8)
            convolveGroup<8> (coefficients, channelHistory + n, samples + n);
        for (; n < numSamples; ++n)
            convolveGroup<1> (coefficients, channelHistory + n, samples + n);
    }

    // Source and target overlap when numSamples is below 255; copying forwards to a lower address
    // stays correct.
    std::copy (channelHistory + numSamples, channelHistory + numSamples + historyLength, channelHistory);
}
} // namespace zarvek::pre
