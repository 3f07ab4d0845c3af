/*
 * Turns the decibel target into a per-sample gain; the one thing carried between passes is the
 * gain the last one ended on.
 */
#include "OutputGainStage.h"

#include "plugins/shared/dsp/Gain.h"

namespace zarvek::pre
{
void OutputGainStage::reset() noexcept
{
    outputGainPrevious = gainFromDb (targetDb);
}

void OutputGainStage::process (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    const float newGain = gainFromDb (targetDb);
    const int passLength = buffer.getNumSamples();

    if (! buffer.hasBeenCleared() && passLength > 0)
    {
        // The last sample stops one step short of newGain, where the next pass begins: 1 to 0.5
        // over 4 samples gives 1, 0.875, 0.75, 0.625.
        const float step = (newGain - outputGainPrevious) / static_cast<float> (passLength);
        for (int c = 0; c < juce::jmin (channels, buffer.getNumChannels()); ++c)
        {
            float* samples = buffer.getWritePointer (c);
            for (int i = 0; i < passLength; ++i)
                samples[i] *= outputGainPrevious + step * static_cast<float> (i);
        }
    }
    // Stored for a cleared or empty pass too, so the next audible one does not ramp from an old
    // gain.
    outputGainPrevious = newGain;
}
} // namespace zarvek::pre
