/*
 * Multiplies the signal up by a smoothed gain before the model and divides it out again behind it.
 * For each pass setTargetDb comes first, then nextGain for each sample, which fills the
 * compensation buffer, and last applyCompensation, which reads it. The stage stays active for a
 * tail after the gain is back at 1, until the last inverse has left the delay.
 */
#include "PreDriveStage.h"

#include "plugins/shared/dsp/DelaySizing.h"
#include "plugins/shared/dsp/Gain.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
constexpr int defaultMaximumDelay = 8192;
constexpr double rampSeconds = 0.03;
/** The tail outlasts the latency by two samples so the interpolated read has caught up. */
constexpr int tailMargin = 2;
} // namespace

void PreDriveStage::prepare (const StageSpec& spec)
{
    const float latency = std::max (0.0f, spec.latency);
    // Channel 0 holds the plain inverse gain, channel 1 the delayed one.
    compensation.setSize (2, std::max (1, spec.maximumBlockSize));
    prepareDelay (compensationDelay, 1, latency, defaultMaximumDelay);
    driveGain.reset (rampSteps (spec.sampleRate, rampSeconds));
    // A latency of 100.5 samples gives 101 + 2 = 103.
    tailLength = static_cast<int> (std::ceil (latency)) + tailMargin;
    reset();
}

void PreDriveStage::reset() noexcept
{
    compensation.clear();
    compensationDelay.reset();
    driveGain.setCurrentAndTargetValue (1.0f);
    tailRemaining = 0;
    active = smoothing = false;
    constantGain = constantInverse = 1.0f;
}

bool PreDriveStage::setTargetDb (float dB, int passLength) noexcept
{
    // A console value that is not a number must not reach the audio: no drive.
    const float target = std::isfinite (dB) && dB >= 0.0f ? gainFromDb (std::min (dB, maximumDb)) : 1.0f;
    // The multiplicative ramp cannot pass through 0; the target is at least 1 here.
    driveGain.setTargetValue (target);

    smoothing = driveGain.isSmoothing();
    constantGain = driveGain.getCurrentValue();
    constantInverse = 1.0f / constantGain;

    if (smoothing || constantGain != 1.0f)
    {
        // Refilled on every driven pass, so the countdown starts when the gain rests at 1. A tail
        // of 103 with passes of 64 goes 103, 39, 0: two more active passes.
        tailRemaining = tailLength;
        active = true;
    }
    else if (tailRemaining > 0)
    {
        active = true;
        tailRemaining = std::max (0, tailRemaining - passLength);
    }
    else
    {
        active = false;
    }
    return active;
}

// Call it once per sample with i rising from 0, as the ramp and the delay both advance on each
// call.
float PreDriveStage::nextGain (int i) noexcept
{
    const float gain = smoothing ? driveGain.getNextValue() : constantGain;
    const float inverse = smoothing ? 1.0f / gain : constantInverse;

    compensation.setSample (0, i, inverse);
    // 1 - inverse is stored so that a freshly reset line reads unity gain.
    compensation.setSample (1, i, 1.0f - compensationDelay.processSample (0, 1.0f - inverse));
    return gain;
}

void PreDriveStage::applyCompensation (juce::AudioBuffer<float>& buffer, int channels) const noexcept
{
    // Samples beyond the prepared block size keep their level.
    const int passLength = std::min (buffer.getNumSamples(), compensation.getNumSamples());
    const float* delayedInverse = compensation.getReadPointer (1);

    for (int c = 0; c < std::min (channels, buffer.getNumChannels()); ++c)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), delayedInverse, passLength);
}
} // namespace zarvek::pre
