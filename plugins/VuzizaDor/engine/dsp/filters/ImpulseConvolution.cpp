/*
 * Convolves audio in place with an impulse response by adding two parts: a direct sum over the
 * first 64 taps and a frequency-domain tail for the rest. process() saves the call's inputs,
 * replaces the block with tail outputs computed from earlier frames, and then adds the head on
 * top. Whenever 64 inputs have gathered, transformFrame() prepares the tail for the next 64
 * outputs. prepare() builds the buffers and response spectra this relies on, and reset() clears
 * only the signal's history.
 */
#include "ImpulseConvolution.h"

#include <algorithm>

namespace zarvek::bus
{
namespace
{
    // The oldest tap, number 63, reaches 63 inputs back from the first sample of a call.
    constexpr int pastInputs = ImpulseConvolution::headLength - 1;
}

void ImpulseConvolution::prepare (const juce::AudioBuffer<float>& response, const StageSpec& spec)
{
    channels = juce::jlimit (1, maxChannels, spec.numChannels);
    const int block = std::max (1, spec.maximumBlockSize);
    const int length = response.getNumSamples();
    // The partition count rounds up: 200 taps leave a tail of 136, which takes 3 partitions, the
    // last holding 8 taps.
    const int tailLength = std::max (0, length - headLength);
    // At least one partition, silent when the response ends within the head.
    partitions = std::max (1, (tailLength + headLength - 1) / headLength);

    fft = std::make_unique<RealFft> (transformSize);
    head.setSize (maxChannels, headLength);
    head.clear();
    const size_t spectra = static_cast<size_t> (maxChannels * partitions * numBins);
    responseReal.assign (spectra, 0.0f);
    responseImaginary.assign (spectra, 0.0f);
    inputReal.assign (spectra, 0.0f);
    inputImaginary.assign (spectra, 0.0f);
    sumReal.assign (numBins, 0.0f);
    sumImaginary.assign (numBins, 0.0f);

    // The inverse transform's scale, taken into the response once.
    constexpr float inverseScale = 1.0f / static_cast<float> (transformSize);
    for (int c = 0; c < maxChannels && response.getNumChannels() > 0; ++c)
    {
        // A mono response serves both channels.
        const float* taps = response.getReadPointer (std::min (c, response.getNumChannels() - 1));
        std::copy (taps, taps + std::min (length, headLength), head.getWritePointer (c));
        for (int p = 0; p < partitions; ++p)
        {
            float* time = fft->time();
            std::fill (time, time + transformSize, 0.0f);
            // Partition p starts at tap 64 + 64p, so p = 1 holds taps 128 to 191. The taps fill
            // only the first half of the transform; the zeros behind them confine circular
            // wrap-around to the half of the output that is thrown away.
            const int first = headLength + p * headLength;
            if (first < length)
                std::copy (taps + first, taps + std::min (length, first + headLength), time);
            fft->forward();
            const size_t at = spectrumAt (c, p);
            for (int k = 0; k < numBins; ++k)
            {
                responseReal[at + static_cast<size_t> (k)] = fft->real()[k] * inverseScale;
                responseImaginary[at + static_cast<size_t> (k)] = fft->imaginary()[k] * inverseScale;
            }
        }
    }

    history.setSize (maxChannels, pastInputs + block);
    headSums.setSize (1, block);
    frames.setSize (maxChannels, transformSize);
    tailOutput.setSize (maxChannels, headLength);
    prepared = true;
    reset();
}

void ImpulseConvolution::reset() noexcept
{
    history.clear();
    frames.clear();
    tailOutput.clear();
    // The response spectra and head taps stay, so playing can resume without another prepare().
    // Setting filled to 0 below makes the frames count from here.
    std::fill (inputReal.begin(), inputReal.end(), 0.0f);
    std::fill (inputImaginary.begin(), inputImaginary.end(), 0.0f);
    newestSpectrum = 0;
    filled = 0;
}

void ImpulseConvolution::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = static_cast<int> (block.getNumSamples());
    const int used = std::min (channels, static_cast<int> (block.getNumChannels()));
    // An unprepared object, an empty block or one longer than the prepared size leaves the audio
    // untouched; the history has room for 63 past inputs plus one prepared block.
    if (! prepared || n == 0 || n > history.getNumSamples() - pastInputs)
        return;

    // The inputs are saved first, because the loop below overwrites the block with tail outputs
    // while the head still needs them.
    for (int c = 0; c < used; ++c)
        history.copyFrom (c, pastInputs, block.getChannelPointer (static_cast<size_t> (c)), n);

    // Frame by frame: the inputs join the current frame, the tail's outputs
    // for it are ready from the frames before.
    for (int start = 0; start < n;)
    {
        // Each step stops at the frame's end: with 50 inputs already held, a call of 100 runs as
        // 14, 64 and 22, with a transform after the first two.
        const int length = std::min (n - start, headLength - filled);
        for (int c = 0; c < used; ++c)
        {
            float* samples = block.getChannelPointer (static_cast<size_t> (c)) + start;
            // The input has to reach the frame before the tail output is written over the same
            // samples.
            std::copy (samples, samples + length, frames.getWritePointer (c, headLength + filled));
            const float* tail = tailOutput.getReadPointer (c, filled);
            std::copy (tail, tail + length, samples);
        }
        filled += length;
        start += length;
        if (filled == headLength)
            transformFrame();
    }

    for (int c = 0; c < used; ++c)
    {
        // The head reads the history before it is shifted. The shift then keeps the last 63
        // inputs: after a call of 10, that is 53 older ones and the 10 new. Copying forwards is
        // correct although the ranges overlap, as the destination lies before the source.
        addHead (c, block.getChannelPointer (static_cast<size_t> (c)), n);
        float* past = history.getWritePointer (c);
        std::copy (past + n, past + n + pastInputs, past);
    }
}

void ImpulseConvolution::transformFrame() noexcept
{
    filled = 0;
    // The ring has one slot per partition, so the step lands on the oldest spectrum, which no
    // partition needs any more. Both channels use the same slot number.
    newestSpectrum = (newestSpectrum + 1) % partitions;
    for (int c = 0; c < channels; ++c)
    {
        float* frame = frames.getWritePointer (c);
        float* time = fft->time();
        std::copy (frame, frame + transformSize, time);
        // The frame just completed becomes the previous one, so the next transform again spans 128
        // consecutive inputs.
        std::copy (frame + headLength, frame + transformSize, frame);
        fft->forward();
        const size_t newest = spectrumAt (c, newestSpectrum);
        std::copy (fft->real(), fft->real() + numBins, inputReal.begin() + static_cast<std::ptrdiff_t> (newest));
        std::copy (fft->imaginary(), fft->imaginary() + numBins, inputImaginary.begin() + static_cast<std::ptrdiff_t> (newest));

        // Partition p of the response meets the frame p frames back, always in
        // the same order, so every output sums alike.
        float* sumRe = sumReal.data();
        float* sumIm = sumImaginary.data();
        std::fill (sumRe, sumRe + numBins, 0.0f);
        std::fill (sumIm, sumIm + numBins, 0.0f);
        for (int p = 0; p < partitions; ++p)
        {
            // Adding partitions keeps the index from going negative: with 3 partitions and the
            // newest in slot 0, p = 1 reads slot 2.
            const size_t input = spectrumAt (c, (newestSpectrum - p + partitions) % partitions);
            const size_t taps = spectrumAt (c, p);
            const float* xRe = inputReal.data() + input;
            const float* xIm = inputImaginary.data() + input;
            const float* hRe = responseReal.data() + taps;
            const float* hIm = responseImaginary.data() + taps;
            for (int k = 0; k < numBins; ++k)
            {
                // Complex multiplication on split arrays, accumulated so that one inverse
                // transform serves all partitions of the channel.
                sumRe[k] += xRe[k] * hRe[k] - xIm[k] * hIm[k];
                sumIm[k] += xRe[k] * hIm[k] + xIm[k] * hRe[k];
            }
        }
        // The forward transform's bins can be overwritten here because they were already copied
        // into the ring.
        std::copy (sumRe, sumRe + numBins, fft->real());
        std::copy (sumIm, sumIm + numBins, fft->imaginary());
        fft->inverse();
        // Overlap-save: the second half is the linear convolution's, for the
        // frame that starts now.
        std::copy (time + headLength, time + transformSize, tailOutput.getWritePointer (c));
    }
}

void ImpulseConvolution::addHead (int channel, float* samples, int numSamples) noexcept
{
    // Every output sample sums its taps in the same order, whatever the call;
    // tap by tap over the call, so that the sums run side by side in vectors.
    const float* taps = head.getReadPointer (channel);
    // Points at the call's first input; stepping back by up to 63 from it stays inside the saved
    // past.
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
    // Added rather than assigned, since the samples already hold the tail's share of the output.
    for (int i = 0; i < numSamples; ++i)
        samples[i] += sums[i];
}
} // namespace zarvek::bus
