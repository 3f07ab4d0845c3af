#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "output": no smoother; each pass ramps linearly from the gain the previous
    pass ended on to the new one. */
class OutputGainStage
{
public:
    void prepare (float outputDb) noexcept;

    /** Unless the buffer is marked clear, ramps its first `channels` channels
        towards the gain of outputDb. */
    void process (juce::AudioBuffer<float>& buffer, int channels, float outputDb) noexcept;

    float getPreviousGain() const noexcept { return outputGainPrevious; }

private:
    float outputGainPrevious = 1.0f;
};
} // namespace zarvek::pre
