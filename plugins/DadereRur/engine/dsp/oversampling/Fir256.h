#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace zarvek::pre
{
/** The model path's copy of a pass up and down through the kernel oversampler:
    a direct 256-tap convolution with that oversampler's measured impulse
    response, so both paths share the same linear filtering and latency. */
class Fir256
{
public:
    static constexpr int numTaps = 256;
    static constexpr int historyLength = numTaps - 1;

    /** Allocates: designed for the kernel oversampler of the spec's rate. */
    void prepare (const StageSpec& spec);
    /** Silence in the history. */
    void reset() noexcept { history.clear(); }

    /** Measures the response of an oversampler with numStages stages and sizes
        the history for numChannels by blockSize. Allocates. */
    void design (int numChannels, int blockSize, int numStages);

    /** Filters every channel of the buffer in place. Channels beyond the
        designed count are left alone; longer buffers run in several chunks. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Time-reversed: the first coefficient weighs the oldest sample. */
    const std::array<float, numTaps>& getCoefficients() const noexcept { return coefficients; }

private:
    void processChunk (float* samples, float* channelHistory, int numSamples) noexcept;

    std::array<float, numTaps> coefficients {};
    juce::AudioBuffer<float> history;
    int blockSize = 0;
};
} // namespace zarvek::pre
