#pragma once

#include "CharacterKernels.h"
#include "KernelOversampling.h"
#include "plugins/shared/RingDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace zarvek::pre
{
/** The kernel path around the character kernel: up-sampling, the kernel per
    oversampled sample, down-sampling, and a delay by the model latency so it
    lines up with the model path. For some kernels a side oversampler brings
    the kernel's harmonic part down on its own. */
class KernelPath
{
public:
    static constexpr int maxChannels = 2;

    /** Allocates: both oversamplers for the rate's stage count. */
    void prepare (double sampleRate, int blockSize, int numChannels);

    /** Allocates: both path delays hold modelLatency at any supported rate. */
    void setModelLatency (int numChannels, int modelLatency);

    /** Whether kernel k has a side part for the model path's blend. */
    static bool kernelHasSide (int k) noexcept;

    /** Starts the side path from rest when it comes back into use. */
    void useSide (bool shouldUse) noexcept;

    /** Equalised input in, delayed kernel path out, in place. The side part,
        when in use, lands in getSideBuffer(). Returns the largest change the
        kernel made to a sample. */
    float process (juce::AudioBuffer<float>& buffer, int numChannels, int k, const KernelBlockValues& values) noexcept;

    const juce::AudioBuffer<float>& getSideBuffer() const noexcept { return sideBuffer; }
    bool isSideActive() const noexcept { return sidePathActive; }

    int getNumStages() const noexcept { return numStages; }
    int getFactor() const noexcept { return 1 << numStages; }
    double getOversampledRate() const noexcept { return oversampledRate; }
    /** In base-rate samples, whole because the oversamplers use integer latency. */
    float getOversamplerLatency() const noexcept;

    const CharacterKernelState& getState (int channel) const noexcept { return states[(size_t) channel]; }
    const KernelCoefficients& getCoefficients() const noexcept { return coefficients; }

private:
    std::unique_ptr<KernelOversampler> mainOversampler, sideOversampler;
    juce::dsp::AudioBlock<float> sideUpsampled;
    RingDelay kernelPathDelay, sidePathDelay;
    juce::AudioBuffer<float> sideBuffer;
    std::array<CharacterKernelState, maxChannels> states {};
    KernelCoefficients coefficients;
    float kernelDcCoefficient = 0.0f;
    double oversampledRate = 0.0;
    int numStages = 0;
    bool sidePathActive = false;
};
} // namespace zarvek::pre
