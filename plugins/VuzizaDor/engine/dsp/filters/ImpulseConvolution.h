#pragma once

#include "RealFft.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace zarvek::bus
{
/** Convolution with an impulse response, without latency and the same to the
    bit however the input is cut into calls: the first headLength taps are
    summed directly, sample by sample; the rest of the response is split into
    partitions of headLength taps and runs as a uniformly partitioned
    convolution in the frequency domain, one transform pair per headLength
    inputs counted from the reset, whose block of delay the head's length
    makes up exactly. */
class ImpulseConvolution
{
public:
    /** Taps summed directly; also the length of a partition and of the input
        frames the transforms take. */
    static constexpr int headLength = 64;
    static constexpr int maxChannels = 2;

    /** Allocates and plans: splits the response (one or two channels, at the
        spec's rate) into its head and the partitions' spectra, for calls of up
        to the spec's block size; then reset. */
    void prepare (const juce::AudioBuffer<float>& response, const StageSpec& spec);
    /** The history of both parts silent. */
    void reset() noexcept;

    /** The first channels of the block, in place: any length up to the prepared block. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    static constexpr int transformSize = 2 * headLength;
    static constexpr int numBins = transformSize / 2 + 1;

    void addHead (int channel, float* samples, int numSamples) noexcept;
    /** A frame of headLength inputs is complete: the tail's next headLength outputs. */
    void transformFrame() noexcept;
    /** Where partition p's spectrum of a channel starts (responses and inputs alike). */
    size_t spectrumAt (int channel, int partition) const noexcept
    {
        return (static_cast<size_t> (channel) * static_cast<size_t> (partitions) + static_cast<size_t> (partition)) * numBins;
    }

    std::unique_ptr<RealFft> fft;
    juce::AudioBuffer<float> head;     ///< per channel: the first headLength taps
    juce::AudioBuffer<float> history;  ///< per channel: the last headLength - 1 inputs, then the call's
    juce::AudioBuffer<float> headSums; ///< the head's sums over a call, one channel at a time
    std::vector<float> responseReal, responseImaginary; ///< per channel and partition, scaled by 1 / transformSize
    std::vector<float> inputReal, inputImaginary;       ///< per channel, the spectra of the last frames, a ring
    std::vector<float> sumReal, sumImaginary;           ///< one channel's product summed over the partitions
    juce::AudioBuffer<float> frames;     ///< per channel: the previous frame's inputs, then the current one's
    juce::AudioBuffer<float> tailOutput; ///< per channel: the tail's outputs for the current frame
    int partitions = 1;
    int newestSpectrum = 0; ///< the ring's slot of the last complete frame
    int filled = 0;         ///< inputs of the current frame so far
    int channels = 0;
    bool prepared = false;
};
} // namespace zarvek::bus
