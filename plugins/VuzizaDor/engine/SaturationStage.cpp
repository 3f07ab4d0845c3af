/*
 * Blends an oversampled, saturated copy of the bus signal with a delayed dry copy of it. The work
 * buffer sized in prepare sets the longest piece that process accepts; a longer one is left
 * untouched. What setBreathe hands over is heard from the next process call on. There the wet path
 * lives in satBuffer and the dry path in the caller's buffer, where both are mixed at the end.
 */
#include "SaturationStage.h"

#include "BusDsp.h"
#include "plugins/shared/DelaySizing.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double referenceRate = 48000.0;

    // Wet share of the blend: mostly the eased drive or load, with a square-root
    // lift so small settings are heard, and a floor once anything is on.
    constexpr float loadBlendShare = 0.9f;
    constexpr float easedBlendShare = 0.7f, rootBlendShare = 0.22f, blendFloor = 0.08f;
    constexpr float blendThreshold = 0.00001f;

    /** The make-up gain at full drive. */
    constexpr float makeUpDb = 2.4f;

    // The three shares add up to 1, so full drive leaves only the wet path, while at zero drive
    // and load each term vanishes and the delayed dry signal remains. With drive 0 and load 1, z0
    // is 0.9 and the root term about 0.21.
    float wetShare (float drive, float load) noexcept
    {
        const float z0 = std::max (loadBlendShare * load, drive);
        const float z = easedBlendShare * smoothStep01 (z0) + rootBlendShare * std::sqrt (std::max (z0, 0.0f))
                        + (z0 > blendThreshold ? blendFloor : 0.0f);
        return std::clamp (z, 0.0f, 1.0f);
    }
} // namespace

void SaturationStage::prepare (const StageSpec& spec)
{
    const int channels = juce::jlimit (1, maxChannels, spec.numChannels);
    const int block = std::max (1, spec.maximumBlockSize);
    // Taken from the host rate, not the oversampled one: 1 at 48 kHz, 0.5 at 96 kHz.
    rateRatio48k = referenceRate / spec.sampleRate;

    oversampler.prepare (spec);
    breathe.prepare (spec);
    saturator.prepare (spec);
    // Follows the oversampler's prepare, whose latency it reads; a dry path out of line with the
    // wet one would comb-filter in the blend.
    prepareDelay (dryDelay, channels, oversampler.getTotalLatency(), 0);
    satBuffer.setSize (channels, block);
    reset();
}

void SaturationStage::reset() noexcept
{
    oversampler.reset();
    breathe.reset();
    saturator.reset();
    dryDelay.reset();
    satBuffer.clear();
}

void SaturationStage::setBreathe (float depth, float consoleLoad) noexcept
{
    if (depth != breathe.getDepthTarget())
        breathe.setDepthTarget (depth);
    breathe.setLoadInput (consoleLoad);
}

void SaturationStage::saturateOversampled (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto length = block.getNumSamples();
    const int channels = static_cast<int> (block.getNumChannels());

    if (breathe.isActive())
    {
        float* left = block.getChannelPointer (0);
        // With one channel this is the left pointer again, so breathe gets the same sample twice.
        float* right = block.getChannelPointer (static_cast<size_t> (channels - 1));
        for (size_t i = 0; i < length; ++i)
        {
            // One gain for both channels, computed before the loop below overwrites the samples in
            // place.
            const float gain = breathe.nextGain (left[i], right[i]);
            for (int c = 0; c < channels; ++c)
            {
                float& sample = block.getChannelPointer (static_cast<size_t> (c))[i];
                sample = saturator.saturateSample (sample, c, gain);
            }
        }
        return;
    }

    // The shortcut waits until breathe is inactive, because its gain is applied inside
    // saturateSample.
    if (saturator.isTransparent())
        return;

    for (int c = 0; c < channels; ++c)
    {
        float* samples = block.getChannelPointer (static_cast<size_t> (c));
        for (size_t i = 0; i < length; ++i)
            samples[i] = saturator.saturateSample (samples[i], c, 1.0f);
    }
}

void SaturationStage::process (juce::AudioBuffer<float>& buffer, float drive, float driveHigh, float effectiveLoad,
                               float characterPosition) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min ({ buffer.getNumChannels(), satBuffer.getNumChannels(), maxChannels });
    if (n == 0 || n > satBuffer.getNumSamples() || channels == 0)
        return;

    for (int c = 0; c < channels; ++c)
    {
        // Copied first, since the delay then overwrites the buffer with the dry signal.
        satBuffer.copyFrom (c, 0, buffer, c, 0, n);
        dryDelay.process (c, buffer.getReadPointer (c), buffer.getWritePointer (c), n);
    }

    const auto params = makeSaturatorParams (drive, driveHigh, effectiveLoad, characterPosition, rateRatio48k);
    saturator.setParams (params);

    // A view into satBuffer, so processDown leaves its result there for the blend.
    juce::dsp::AudioBlock<float> wet = juce::dsp::AudioBlock<float> (satBuffer).getSubsetChannelBlock (0, static_cast<size_t> (channels)).getSubBlock (0, static_cast<size_t> (n));
    auto oversampled = oversampler.processUp (wet);
    saturateOversampled (oversampled);
    oversampler.processDown (wet);

    const float z = wetShare (params.satDrive, effectiveLoad);
    const float makeUp = gainFromDb (makeUpDb * smoothStep01 (drive));
    for (int c = 0; c < channels; ++c)
    {
        float* out = buffer.getWritePointer (c);
        const float* saturated = satBuffer.getReadPointer (c);
        // Dry 0.4, saturated 0.2 and z 0.25 give 0.35. The make-up gain multiplies after
        // boundedSample, so it is not subject to that bound.
        for (int i = 0; i < n; ++i)
            out[i] = boundedSample (out[i] + (saturated[i] - out[i]) * z) * makeUp;
    }
}
} // namespace zarvek::bus
