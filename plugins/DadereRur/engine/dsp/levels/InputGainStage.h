#pragma once

#include "PreDriveStage.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** "input" in dB, smoothed per sample over 30 ms, together with the console
    pre-drive: the signal that enters both the kernel and the model path. */
class InputGainStage
{
public:
    /** The 30 ms ramp for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The gain jumps to its target. */
    void reset() noexcept { input.setCurrentAndTargetValue (input.getTargetValue()); }

    void setTargetDb (float dB) noexcept { input.setTargetValue (dB); }

    /** Multiplies the first `channels` channels by input gain x pre-drive gain
        (the pre-drive only when preDriveActive) and returns the largest
        absolute result: the input peak of the pass. */
    float process (juce::AudioBuffer<float>& buffer, int channels, PreDriveStage& preDrive, bool preDriveActive) noexcept;

    /** The smoothed "input" in dB after the last pass. */
    float getCurrentDb() const noexcept { return input.getCurrentValue(); }

private:
    juce::SmoothedValue<float> input;
};
} // namespace zarvek::pre
