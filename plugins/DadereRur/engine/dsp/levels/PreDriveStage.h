#pragma once

#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::pre
{
/** The drive a console BUS sends: applied before the model and taken back off
    behind it, delayed by the chain latency so both meet the same sample. */
class PreDriveStage
{
public:
    static constexpr float maximumDb = 24.0f;

    /** Allocates: the compensation is delayed by the spec's latency; passes
        must be at most its block size long. Then reset. */
    void prepare (const StageSpec& spec);
    /** Gain 1 without a ramp, the delayed compensation at unity. */
    void reset() noexcept;

    /** Once per pass with the console's pre-drive in dB (below 0 is 0, above
        24 is 24, non-finite is 0). Returns whether the stage runs this pass. */
    bool setTargetDb (float dB, int passLength) noexcept;

    /** Per sample i of an active pass: the drive gain; also records its
        inverse, plain and delayed, at i. */
    float nextGain (int i) noexcept;

    /** The inverse drive gain of sample i: removes the drive again for the transparent signal. */
    float inverseGain (int i) const noexcept { return compensation.getSample (0, i); }

    /** Takes the drive off the model's output with the delayed inverse. */
    void applyCompensation (juce::AudioBuffer<float>& buffer, int channels) const noexcept;

    bool isActive() const noexcept { return active; }
    float getCurrentGain() const noexcept { return driveGain.getCurrentValue(); }
    int getTailLength() const noexcept { return tailLength; }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> driveGain { 1.0f };
    RingDelay compensationDelay;
    juce::AudioBuffer<float> compensation;
    int tailLength = 2;
    int tailRemaining = 0;
    bool active = false;
    bool smoothing = false;
    float constantGain = 1.0f;
    float constantInverse = 1.0f;
};
} // namespace zarvek::pre
