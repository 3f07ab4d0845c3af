#pragma once

#include "KernelOversamplerPasses.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace zarvek::pre
{
/** Number of 2x stages of the kernel path's oversamplers at a host rate: 8x
    below 88.2 kHz, 4x up to 176.4 kHz, 2x above, so that the character kernels
    always run at 350 kHz or more. */
int oversamplingStagesFor (double sampleRate) noexcept;

/** The kernel path's oversampler: juce's polyphase IIR half-band stages at
    maximum quality with integer latency (juce::dsp::Oversampling with
    filterHalfBandPolyphaseIIR), with the same coefficients, arithmetic and
    fractional delay, so sample for sample the same output. It runs both
    channels and both allpass branches of a stage side by side in one vector
    instead of one channel and one branch at a time, and all its stages in
    one pass per base-rate sample, so the stages' recursions overlap in time
    and nothing between them goes through memory. One or two channels. */
class KernelOversampler
{
public:
    static constexpr int maxChannels = 2;

    /** Allocates: for blocks of up to blockSize base-rate samples. The passes
        are the build for this processor unless a test names another. */
    KernelOversampler (int numChannels, int numStages, int blockSize,
                       const oversampling::PassSet& passes = oversampling::selectedPasses());

    /** Returns the up-sampled block, which stays valid until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Down-samples the block last returned by processSamplesUp into output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** processSamplesDown of this oversampler and of another of the same
        configuration, in the same loops: each output as on its own, the two
        recursions overlapping in time. */
    void processSamplesDownWith (KernelOversampler& other, juce::dsp::AudioBlock<float>& output,
                                 juce::dsp::AudioBlock<float>& otherOutput) noexcept;

    void reset() noexcept;

    /** In base-rate samples: the stages' latency plus the fractional delay that makes it whole. */
    float getLatencyInSamples() const noexcept { return latency; }
    size_t getOversamplingFactor() const noexcept { return size_t { 1 } << numStages; }

    static constexpr int maxStages = oversampling::maxStages;

private:
    oversampling::DownRun downRun (juce::dsp::AudioBlock<float>& output) noexcept;
    /** After a pass over channels: the second channel's states as before a
        one-channel pass, and every state snapped to zero below juce's limit. */
    void settleStates (const oversampling::States& before, size_t channels) noexcept;

    /** juce's Thiran-interpolated DelayLine, sample for sample, for the delays
        under two samples that make the latency whole, without its ring. */
    class FractionalDelay
    {
    public:
        void setDelay (float samples) noexcept;
        void reset() noexcept { channels = {}; }
        void process (int channel, float* samples, size_t count) noexcept;

    private:
        struct Channel
        {
            float previous = 0.0f, beforePrevious = 0.0f, output = 0.0f;
        };

        std::array<Channel, maxChannels> channels {};
        float fraction = 0.0f, alpha = 0.0f;
        bool readsPrevious = false;
    };

    const oversampling::PassSet& passes;
    oversampling::Filters filters;
    oversampling::States states;
    juce::AudioBuffer<float> upsampled;
    FractionalDelay fractionalDelayLine;
    float fractionalDelay = 0.0f;
    float latency = 0.0f;
    int numChannels = 1;
    int numStages = 1;
};

/** In base-rate samples, the latency of the kernel-path oversampler at a host
    rate (whole: the oversampler makes it so). Allocates a probe: preparation only. */
float kernelOversamplerLatency (double sampleRate);

/** A kernel-path oversampler initialised for blocks of up to blockSize.
    Allocates: preparation only. */
std::unique_ptr<KernelOversampler> makeKernelOversampler (int numChannels, int numStages, int blockSize);
} // namespace zarvek::pre
