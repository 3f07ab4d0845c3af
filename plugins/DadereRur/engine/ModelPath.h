#pragma once

#include "plugins/shared/RingDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace zarvek::pre
{
class Fir256;

/** The model path of the chain around the neural model: when the model runs
    and how its weight fades, the drive into it and back out, its DC blocker,
    the alignment with the kernel path, and the blend of the two paths. The
    model itself is run by the chain between driveInput and blend. */
class ModelPath
{
public:
    static constexpr int maxChannels = 2;

    /** What the pass does with the model. */
    struct Decision
    {
        bool running = false;  ///< the model is ready and wanted
        bool needed = false;   ///< the model is run this pass
        bool zeroFill = false; ///< it is fed silence to flush it after it stopped
    };

    /** Allocates. ready: the model plays from the first pass, without a fade. */
    void prepare (double sampleRate, int blockSize, int numChannels, float oversamplerLatency, bool ready);

    /** Decides the pass and, when the model is needed, fills the model buffer
        with the signal (or silence while flushing). */
    Decision decide (bool modelRunning, bool offline, const juce::AudioBuffer<float>& signal, int numChannels) noexcept;

    /** Drives and soft-limits the model buffer; returns the drive gain. */
    float driveInput (int k, float headroomNorm, float texturePercent) noexcept;

    juce::AudioBuffer<float>& getModelBuffer() noexcept { return modelBuffer; }

    /** The model could not run this pass: the kernel path plays alone. */
    void modelDidNotRun (int passLength) noexcept;

    /** After the model ran: brings its output back down, aligns it with the
        kernel path (the FIR, or a plain delay for kernel 2) and blends it into
        the buffer by the character's weights. Returns the largest change the
        blend made to a sample. */
    float blend (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& side, bool useSide, int k, float headroomNorm,
                 float inputHeat, float driveGain, Fir256& fir, const Decision& decision) noexcept;

    float getWeight() const noexcept { return modelWet.getCurrentValue(); }
    bool isWeightAudible() const noexcept;

private:
    void returnGain (int k, float driveGain) noexcept;
    void align (int k, Fir256& fir) noexcept;

    juce::SmoothedValue<float> modelWet;
    juce::AudioBuffer<float> modelBuffer;
    RingDelay modelPathDelay;
    std::array<float, maxChannels> dcIn {}, dcOut {};
    float modelDcCoefficient = 0.0f;
    int numChannelsInPass = 0;
    int releaseLength = 0;
    int modelReleaseSamples = 0;
    bool modelWasRunning = false;
    bool modelDelayActive = false;
};
} // namespace zarvek::pre
