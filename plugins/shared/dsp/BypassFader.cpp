/*
 * Blends a delayed copy of the input with the processed signal by one smoothed gain. In each pass
 * delayDry has to run before the chain overwrites the buffer in place, and mix after it. The gain
 * advances only in mix, so a ramp lasts the same time whatever the block size.
 */
#include "BypassFader.h"

#include "SampleBound.h"

#include <cmath>

namespace zarvek
{
namespace
{
    constexpr double rampSeconds = 0.02;
}

void BypassFader::prepare (const StageSpec& spec)
{
    maxChunkSamples = std::max (1, spec.maximumBlockSize);
    const int channels = juce::jlimit (0, maxChannels, spec.numChannels);
    dryBuffer.setSize (channels, maxChunkSamples);

    // The host is told the latency rounded: the dry copy is delayed by that.
    const int latency = std::max (0, static_cast<int> (std::lround (spec.latency)));
    // The delay line gets at least one channel and one sample of room, even when the latency is 0.
    dryDelay.prepare (std::max (1, channels), std::max (1, latency));
    dryDelay.setDelay (static_cast<float> (latency));

    // 20 ms, which is 960 steps at 48 kHz.
    wetGain.reset (static_cast<int> (std::floor (spec.sampleRate * rampSeconds)));
    reset();
}

void BypassFader::reset() noexcept
{
    dryBuffer.clear();
    dryDelay.reset();
    // Keeps the chosen side, wet or dry, and drops only the rest of the ramp.
    wetGain.setCurrentAndTargetValue (wetGain.getTargetValue());
    firstBlock.expect();
}

void BypassFader::setWet (bool wet) noexcept
{
    wetGain.setTargetValue (wet ? 1.0f : 0.0f);
}

bool BypassFader::isSettled (bool processWet) const noexcept
{
    // The exact comparison holds because the linear smoother is set to its target on the last
    // step.
    return ! wetGain.isSmoothing() && wetGain.getCurrentValue() == (processWet ? 1.0f : 0.0f);
}

int BypassFader::channelsFor (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // The chunk size is 0 until prepare; process's loop would never advance by it.
    if (maxChunkSamples == 0 || buffer.getNumSamples() == 0)
        return 0;

    const int channels = juce::jmin (dryBuffer.getNumChannels(), buffer.getNumChannels(), maxChannels);
    return channels == 1 || channels == 2 ? channels : 0;
}

void BypassFader::delayDry (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* host = buffer.getWritePointer (c, start);
        auto* delayed = dryBuffer.getWritePointer (c);
        for (int i = 0; i < length; ++i)
        {
            // Cleaned in the host's buffer too, so the chain and the dry delay both get finite
            // samples.
            host[i] = finiteOrZero (host[i]);
            delayed[i] = dryDelay.processSample (c, host[i]);
        }
    }
}

void BypassFader::mix (juce::AudioBuffer<float>& pass, int numChannels) noexcept
{
    float* const* wet = pass.getArrayOfWritePointers();
    const float* const* dry = dryBuffer.getArrayOfReadPointers();
    for (int i = 0; i < pass.getNumSamples(); ++i)
    {
        // Taken once per sample, outside the channel loop: once per channel would halve the ramp
        // and give left and right different gains.
        const float g = wetGain.getNextValue();
        for (int c = 0; c < numChannels; ++c)
        {
            const float d = dry[c][i];
            if (g <= 0.0f)
                wet[c][i] = d;
            else if (g < 1.0f)
                wet[c][i] = d + (wet[c][i] - d) * g;
        }
    }
}
} // namespace zarvek
