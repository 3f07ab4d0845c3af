#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::bus
{
/** Convolution with an impulse response, without latency and the same to the
    bit however the input is cut into calls: the first headLength taps are
    summed directly, sample by sample; the rest of the response runs through
    the framework's partitioned convolution asked for a latency of headLength,
    which then transforms only whole blocks of that length, counted from the
    reset, and whose delay the head's length makes up exactly. */
class ImpulseConvolution
{
public:
    /** Taps summed directly; also the partitioned part's block and latency
        (the framework's smallest). */
    static constexpr int headLength = 64;
    static constexpr int maxChannels = 2;

    /** Allocates: splits the response (one or two channels, at the spec's
        rate) into its head and its tail and prepares both for calls of up to
        the spec's block size; then reset. */
    void prepare (const juce::AudioBuffer<float>& response, const StageSpec& spec);
    /** The history of both parts silent. */
    void reset() noexcept;

    /** The first channels of the block, in place: any length up to the prepared block. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    void addHead (int channel, float* samples, int numSamples) noexcept;

    juce::dsp::Convolution tail { juce::dsp::Convolution::Latency { headLength } };
    juce::AudioBuffer<float> head;    ///< per channel: the first headLength taps
    juce::AudioBuffer<float> history; ///< per channel: the last headLength - 1 inputs, then the call's
    juce::AudioBuffer<float> headSums; ///< the head's sums over a call, one channel at a time
    int channels = 0;
    bool prepared = false;
};
} // namespace zarvek::bus
