#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "output": no smoother; each pass ramps linearly from the gain the previous
    pass ended on to the new one. */
class OutputGainStage
{
public:
    void prepare (const StageSpec&) noexcept { reset(); }
    /** The next pass starts at the target gain. */
    void reset() noexcept;

    void setTargetDb (float dB) noexcept { targetDb = dB; }

    /** Unless the buffer is marked clear, ramps its first `channels` channels
        towards the gain of the target. */
    void process (juce::AudioBuffer<float>& buffer, int channels) noexcept;

    float getPreviousGain() const noexcept { return outputGainPrevious; }

private:
    float targetDb = 0.0f;
    float outputGainPrevious = 1.0f;
};
} // namespace zarvek::pre
