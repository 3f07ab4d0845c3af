/*
 * Doubles and halves the sample rate with half-band filters, computing only the outputs that are
 * kept and skipping the zero taps. processUp leaves its result in the oversampled buffer, the
 * caller may change it there or write to it through getOversampled, and processDown reads it back.
 * Each direction keeps its own history in front of the current block, and moves the newest samples
 * to the front once all channels are done. prepare must run before either direction.
 */
#include "HalfBandOversampler.h"

#include <algorithm>

namespace zarvek::bus
{
namespace
{
    /** Sizes a buffer, reallocating only when its size changes, and clears it. */
    void sizeAndClear (juce::AudioBuffer<float>& buffer, int channels, int samples)
    {
        if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
            buffer.setSize (channels, samples);
        buffer.clear();
    }

    /** Moves each channel's `count` samples from index n to the front: the
        newest history, for the next block. */
    void keepHistory (juce::AudioBuffer<float>& state, int n, int count) noexcept
    {
        // With n at 0 the copy below would start inside its own source; the history is already in
        // place.
        if (n <= 0)
            return;
        for (int c = 0; c < state.getNumChannels(); ++c)
        {
            float* s = state.getWritePointer (c);
            // The ranges overlap when the block is shorter than the history, which a forward copy
            // to a lower address allows. With n = 2 and count = 5, samples 2..6 move to 0..4, so
            // three older samples stay in the history.
            std::copy (s + n, s + n + count, s);
        }
    }
} // namespace

// Keeps what the symmetric filter needs: for order 10, half is 5, the centre is tap 5 and the
// stored taps are 0, 2 and 4. Taps 6, 8 and 10 mirror them, and the other odd taps are zero.
HalfBandFilter HalfBandFilter::design (float transitionWidth, float attenuationDb)
{
    const auto designed = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, attenuationDb);
    const float* taps = designed->getRawCoefficients();

    HalfBandFilter filter;
    filter.order = static_cast<int> (designed->getFilterOrder());
    filter.half = filter.order / 2;
    filter.centre = taps[filter.half];
    for (int i = 0; i < filter.half; i += 2)
        filter.evenTaps.push_back (taps[i]);
    return filter;
}

HalfBandOversampler::HalfBandOversampler (float upTransitionWidth, float upAttenuationDb, float downTransitionWidth, float downAttenuationDb)
    : up (HalfBandFilter::design (upTransitionWidth, upAttenuationDb)),
      down (HalfBandFilter::design (downTransitionWidth, downAttenuationDb))
{
}

void HalfBandOversampler::prepare (const StageSpec& spec)
{
    const int channels = std::max (1, spec.numChannels);
    maxBlock = std::max (1, spec.maximumBlockSize);
    sizeAndClear (oversampled, channels, 2 * maxBlock);
    sizeAndClear (upState, channels, maxBlock + up.half);
    sizeAndClear (downState, channels, maxBlock + down.half);
    // The extra length must equal oddDelay in processDown, or the history would not fit.
    sizeAndClear (downOddState, channels, maxBlock + down.half / 2 + 1);
    sizeAndClear (evenWork, channels, maxBlock);
}

// evenWork is left out because it carries nothing between blocks: processUp zeroes the part it
// uses.
void HalfBandOversampler::reset() noexcept
{
    oversampled.clear();
    upState.clear();
    downState.clear();
    downOddState.clear();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const int n = std::min (static_cast<int> (input.getNumSamples()), maxBlock);
    const int channels = std::min (static_cast<int> (input.getNumChannels()), oversampled.getNumChannels());
    const int h = up.half;
    const int numTaps = static_cast<int> (up.evenTaps.size());
    const float* taps = up.evenTaps.data();

    for (int c = 0; c < channels; ++c)
    {
        const float* x = input.getChannelPointer (static_cast<size_t> (c));
        float* s = upState.getWritePointer (c);
        float* y = oversampled.getWritePointer (c);
        float* even = evenWork.getWritePointer (c);

        // Twice the input: inserting a zero between samples halves the level.
        for (int j = 0; j < n; ++j)
            s[h + j] = 2.0f * x[j];

        // Tap by tap over the block, so the compiler can run several outputs at
        // once; each output still sums its taps in order.
        std::fill (even, even + n, 0.0f);
        // Each stored tap serves two samples equally far from the two ends of the filter. With h =
        // 5, k = 0 pairs the input at j - 5 with the one at j, and k = 2 pairs j - 3 with j - 2.
        for (int k = 0; k < numTaps; ++k)
        {
            const float tap = taps[k];
            const float* early = s + k;
            const float* late = s + h - k;
            for (int j = 0; j < n; ++j)
                even[j] += tap * (early[j] + late[j]);
        }

        // Odd outputs meet only the centre tap, so each is one scaled, delayed input: with h = 5
        // the pointer starts at s + 3, which is the input at j - 2.
        const float* centreSamples = s + (h + 1) / 2;
        for (int j = 0; j < n; ++j)
        {
            y[2 * j] = even[j];
            y[2 * j + 1] = centreSamples[j] * up.centre;
        }
    }

    // Done after the channel loop because it shifts every channel of the state at once.
    keepHistory (upState, n, h);
    return juce::dsp::AudioBlock<float> (oversampled).getSubsetChannelBlock (0, static_cast<size_t> (channels)).getSubBlock (0, static_cast<size_t> (2 * n));
}

juce::dsp::AudioBlock<float> HalfBandOversampler::getOversampled (int numSamples) noexcept
{
    // Covers all prepared channels, so a caller with fewer takes its own subset.
    return juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, static_cast<size_t> (std::clamp (numSamples, 0, 2 * maxBlock)));
}

void HalfBandOversampler::processDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int n = std::min (static_cast<int> (output.getNumSamples()), maxBlock);
    const int channels = std::min (static_cast<int> (output.getNumChannels()), oversampled.getNumChannels());
    const int h = down.half;
    // h is odd, so this is (h + 1) / 2. With h = 5 the centre tap for output 0 needs the sample
    // five before it at the high rate, which is the odd sample three pairs back, found at o[0].
    const int oddDelay = h / 2 + 1;
    const int numTaps = static_cast<int> (down.evenTaps.size());
    const float* taps = down.evenTaps.data();

    for (int c = 0; c < channels; ++c)
    {
        const float* v = oversampled.getReadPointer (c);
        float* d = downState.getWritePointer (c);
        float* o = downOddState.getWritePointer (c);
        float* y = output.getChannelPointer (static_cast<size_t> (c));

        for (int j = 0; j < n; ++j)
        {
            d[h + j] = v[2 * j];
            o[oddDelay + j] = v[2 * j + 1];
        }

        // Assigns rather than adds, which clears whatever the output held before the taps are
        // summed onto it.
        for (int j = 0; j < n; ++j)
            y[j] = o[j] * down.centre;
        for (int k = 0; k < numTaps; ++k)
        {
            const float tap = taps[k];
            const float* early = d + k;
            const float* late = d + h - k;
            for (int j = 0; j < n; ++j)
                y[j] += tap * (early[j] + late[j]);
        }
    }

    keepHistory (downState, n, h);
    keepHistory (downOddState, n, oddDelay);
}
} // namespace zarvek::bus
