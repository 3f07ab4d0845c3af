/*
 * Multiplies a pass by the smoothed input gain and, when active, the pre-drive's gain, and finds
 * the peak in the same loop.
 */
#include "InputGainStage.h"

#include "plugins/shared/dsp/Gain.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr double rampSeconds = 0.03;
} // namespace

void InputGainStage::prepare (const StageSpec& spec) noexcept
{
    // Setting the ramp length also makes the smoother jump to its target.
    input.reset (rampSteps (spec.sampleRate, rampSeconds));
}

float InputGainStage::process (juce::AudioBuffer<float>& buffer, int channels, PreDriveStage& preDrive, bool preDriveActive) noexcept
{
    channels = std::min (channels, buffer.getNumChannels());
    const int passLength = buffer.getNumSamples();
    const bool moving = input.isSmoothing();
    const float steadyGain = gainFromDb (input.getCurrentValue());
    float* const* samples = buffer.getArrayOfWritePointers();
    float peak = 0.0f;

    for (int i = 0; i < passLength; ++i)
    {
        // The ramp runs in dB, hence a conversion per sample while it moves; past its end
        // getNextValue keeps giving the target.
        float gain = moving ? gainFromDb (input.getNextValue()) : steadyGain;
        // Fetched once per sample, outside the channel loop, so all channels get the same gain.
        if (preDriveActive)
            gain *= preDrive.nextGain (i);

        for (int c = 0; c < channels; ++c)
        {
            samples[c][i] *= gain;
            peak = std::max (peak, std::abs (samples[c][i]));
        }
    }
    return peak;
}
} // namespace zarvek::pre
