#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace zarvek::pre
{
/** Number of 2x stages of the kernel path's oversamplers at a host rate: 8x
    below 88.2 kHz, 4x up to 176.4 kHz, 2x above, so that the character kernels
    always run at 350 kHz or more. */
int oversamplingStagesFor (double sampleRate) noexcept;

/** A kernel-path oversampler: polyphase IIR half-band stages at maximum
    quality with integer latency, initialised for blocks of up to blockSize.
    Allocates: preparation only. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeKernelOversampler (int numChannels, int numStages, int blockSize);
} // namespace zarvek::pre
