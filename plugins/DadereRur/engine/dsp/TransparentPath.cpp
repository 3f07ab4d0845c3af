/*
 * Builds a second version of the pass in its own buffer, leaving both inputs untouched. For each
 * sample it takes the pre-drive off, blends in the dry input and sends the result through the
 * delay; the caller then reads it with getBuffer.
 */
#include "TransparentPath.h"

#include "plugins/shared/dsp/DelaySizing.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr int usualDelay = 2048;
} // namespace

void TransparentPath::prepare (const StageSpec& spec)
{
    const int channels = std::max (1, spec.numChannels);
    prepareDelay (delay, channels, spec.latency, usualDelay);
    buffer.setSize (channels, std::max (1, spec.maximumBlockSize));
    reset();
}

void TransparentPath::reset() noexcept
{
    delay.reset();
    buffer.clear();
}

void TransparentPath::process (const juce::AudioBuffer<float>& gained, const juce::AudioBuffer<float>& dry, int numChannels, float mix,
                               const PreDriveStage* activePreDrive) noexcept
{
    const int passLength = gained.getNumSamples();
    buffer.setSize (buffer.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* input = gained.getReadPointer (c);
        const float* dryInput = dry.getReadPointer (c);
        float* out = buffer.getWritePointer (c);
        for (int i = 0; i < passLength; ++i)
        {
            // The inverse is taken per sample because the drive can move within a pass: a gain of
            // 2 is undone by 0.5.
            const float withoutDrive = activePreDrive != nullptr ? input[i] * activePreDrive->inverseGain (i) : input[i];
            // Mixing ahead of the delay lets one line per channel serve both signals and keeps
            // them aligned.
            const float delayed = delay.processSample (c, mix * withoutDrive + (1.0f - mix) * dryInput[i]);
            // A non-finite sample leaves as 0, so it does not reach the readers of the buffer.
            out[i] = std::isfinite (delayed) ? delayed : 0.0f;
        }
    }
}
} // namespace zarvek::pre
