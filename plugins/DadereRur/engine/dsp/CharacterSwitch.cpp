/*
 * Hides a change of preamp behind a fade to the transparent signal. Each pass first calls request,
 * which picks the index to run and the fade's direction, then crossfade, which mixes and moves the
 * gain sample by sample. The index changes only while the gain is at silence.
 */
#include "CharacterSwitch.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr double fadeSeconds = 0.006;
    constexpr float silentGain = 0.000001f;

    float smoothStep (float x) noexcept
    {
        const float t = juce::jlimit (0.0f, 1.0f, x);
        return t * t * (3.0f - 2.0f * t);
    }
} // namespace

void CharacterSwitch::prepare (const StageSpec& spec) noexcept
{
    // At 48 kHz the fade takes 288 samples, so a step is 1/288; at least one sample keeps the
    // division valid.
    step = 1.0f / static_cast<float> (std::max (1.0, std::nearbyint (spec.sampleRate * fadeSeconds)));
    reset();
}

void CharacterSwitch::reset() noexcept
{
    currentIndex = pendingIndex;
    holdSamples = 0;
    gain = 1.0f;
    direction = 0;
    started = false;
}

void CharacterSwitch::request (int requestedIndex, int reportedLatency) noexcept
{
    if (currentIndex < 0 || ! started)
    {
        pendingIndex = currentIndex = requestedIndex;
        gain = 1.0f;
        direction = 0;
        return;
    }

    pendingIndex = requestedIndex;
    const bool changed = requestedIndex != currentIndex;

    if (gain <= silentGain && changed)
    {
        gain = 0.0f;
        // With a latency of 60 samples the transparent signal holds for 120.
        holdSamples = 2 * reportedLatency;
        direction = 1;
        currentIndex = requestedIndex;
    }
    else if (changed)
    {
        // A change during a fade in turns it round from the present gain, without a jump.
        direction = -1;
    }
    else if (gain < 1.0f)
    {
        // Going back to the running preamp before silence fades in again at once, with no hold.
        direction = 1;
    }
}

void CharacterSwitch::crossfade (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& transparent, int numChannels) noexcept
{
    if (! isFading())
        return;

    float* const* out = buffer.getArrayOfWritePointers();
    const float* const* fill = transparent.getArrayOfReadPointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float f = smoothStep (gain);
        for (int c = 0; c < numChannels; ++c)
        {
            const float t = fill[c][i];
            const float y = t + (out[c][i] - t) * f;
            out[c][i] = std::isfinite (y) ? y : 0.0f;
        }

        if (direction < 0)
        {
            gain = std::max (gain - step, 0.0f);
            // The gain rests at 0 and isFading stays true, so the transparent signal plays until
            // the next request switches.
            if (gain <= 0.0f)
                direction = 0;
        }
        else if (direction > 0)
        {
            if (holdSamples > 0)
                --holdSamples;
            else
            {
                gain = std::min (gain + step, 1.0f);
                if (gain >= 1.0f)
                    direction = 0;
            }
        }
    }
}
} // namespace zarvek::pre
