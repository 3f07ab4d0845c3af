/*
 * Runs the bus saturator at the oversampled rate and blends its result with a delayed dry signal.
 * process keeps a copy for the wet path, raises its rate, saturates it, brings it back down and
 * mixes it in with a make-up gain. The work goes step by step: startStep sets the saturator's
 * course and also stores that step's blend in blends, which the mixing loop reads later. The
 * saturation pass therefore has to finish before the mix. The dry delay matches the oversampler's
 * latency, so prepare sets up the oversampler first.
 */
#include "SaturationStage.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/DelaySizing.h"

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

    /** "drive" above 72 % starts to push the saturator itself. */
    constexpr float driveHighStart = 0.72f, driveHighRange = 0.28f;

    float makeUpFor (float drive) noexcept { return gainFromDb (makeUpDb * smoothStep01 (drive)); }

    // The larger of drive and 0.9 x load sets the share, so the two do not add up. At 0 the result
    // is 0; just above the threshold the floor lifts it to about 0.08; at 1 the parts sum to 0.7 +
    // 0.22 + 0.08 = 1.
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
    rateRatio48k = referenceRate / spec.sampleRate;

    // The oversampler's latency is read for the dry delay below. breathe gets the host-rate spec,
    // as it multiplies the rate itself.
    oversampler.prepare (spec);
    breathe.prepare (spec);
    saturator.prepare (spec);
    prepareDelay (dryDelay, channels, oversampler.getTotalLatency(), 0);
    offsetFilter.prepare (spec);
    satBuffer.setSize (channels, block);
    tanhScratch.setSize (channels, oversamplingFactor * block);
    breatheGains.assign (static_cast<size_t> (oversamplingFactor * block), 1.0f);
    reset();
}

// tanhScratch, breatheGains and blends need no clearing, because they are written before they are
// read in each piece.
void SaturationStage::reset() noexcept
{
    oversampler.reset();
    breathe.reset();
    saturator.reset();
    dryDelay.reset();
    offsetFilter.reset();
    satBuffer.clear();
}

void SaturationStage::setBreatheDepth (float depth) noexcept
{
    // setDepthTarget restarts the full ramp even for an unchanged depth, so repeated calls with
    // the same value must not reach it.
    if (depth != breathe.getDepthTarget())
        breathe.setDepthTarget (depth);
}

void SaturationStage::follow (const ChainParameters& parameters) noexcept
{
    setBreatheDepth (parameters.breatheDepth());
}

SaturatorParams SaturationStage::paramsAt (const PieceContext& context, int step, bool atEnd) const noexcept
{
    const auto pick = [atEnd, step] (const HopCourse& course) { return atEnd ? course.inStep[step].end : course.inStep[step].start; };
    const float drive = pick (context.drive);
    // Up to a drive of 0.72 this stays 0; 0.86 gives 0.14 / 0.28 = 0.5 before easing, and 1 gives
    // 1.
    const float driveHigh = smoothStep01 ((drive - driveHighStart) / driveHighRange);
    return makeSaturatorParams (drive, driveHigh, pick (context.effectiveLoad), pick (context.character), rateRatio48k);
}

void SaturationStage::startStep (const PieceContext& context, int step) noexcept
{
    const auto start = paramsAt (context, step, false);
    const auto end = paramsAt (context, step, true);
    saturator.setCourse (start, end);

    // The blend and the make-up on straight lines from the step's start to its end.
    const auto& drive = context.drive.inStep[step];
    // The wet share uses satDrive, which is at most 0.52, while the make-up uses the bus drive
    // itself. With load 1 the share is therefore set by the load, at 0.9.
    blends[step] = { { wetShare (start.satDrive, start.load), wetShare (end.satDrive, end.load) }, { makeUpFor (drive.start), makeUpFor (drive.end) } };
}

void SaturationStage::saturateOversampled (juce::dsp::AudioBlock<float>& block, const PieceContext& context, int numSamples) noexcept
{
    const int channels = static_cast<int> (block.getNumChannels());
    const int n = static_cast<int> (block.getNumSamples());
    // For example, 256 oversampled samples for a piece of 64 give 4. process has already turned
    // away empty pieces, so the divisor is not 0.
    const int factor = n / numSamples;

    // Breathe follows both channels together, one sample after another.
    const float* gains = nullptr;
    // The gains are worked out for the whole piece first, because saturateBlock overwrites the
    // samples breathe listens to. If breathe comes to rest partway, nextGain returns 1 for what is
    // left.
    if (breathe.isActive())
    {
        const float* left = block.getChannelPointer (0);
        // With one channel this is the left pointer again, so the average in nextGain is that
        // channel's own level.
        const float* right = block.getChannelPointer (static_cast<size_t> (channels - 1));
        for (int i = 0; i < n; ++i)
            breatheGains[static_cast<size_t> (i)] = breathe.nextGain (left[i], right[i]);
        gains = breatheGains.data();
    }

    float* scratch[maxChannels] {};
    for (int c = 0; c < channels; ++c)
        scratch[c] = tanhScratch.getWritePointer (c);

    // Each step's part at its own course, oversampled.
    context.forEachStep (numSamples, [&] (const StepPart& part)
    {
        startStep (context, part.step);
        const int first = factor * part.first;
        float* samples[maxChannels] {};
        for (int c = 0; c < channels; ++c)
            samples[c] = block.getChannelPointer (static_cast<size_t> (c)) + first;
        // part.first is a place in this piece, part.offset a place in the step's course, which may
        // have begun earlier. With factor 4, offset 8 of a length of 32 becomes sample 32 of 128.
        // The scratch is filled from its start for each part.
        saturator.saturateBlock (samples, channels, factor * part.count, factor * part.offset, factor * part.length,
                                 gains == nullptr ? nullptr : gains + first, scratch);
    });
}

void SaturationStage::process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min ({ buffer.getNumChannels(), satBuffer.getNumChannels(), maxChannels });
    if (n == 0 || n > satBuffer.getNumSamples() || channels == 0)
        return;

    for (int c = 0; c < channels; ++c)
    {
        // The wet copy has to be taken before the dry delay replaces the buffer's contents.
        satBuffer.copyFrom (c, 0, buffer, c, 0, n);
        dryDelay.process (c, buffer.getReadPointer (c), buffer.getWritePointer (c), n);
    }

    if (context.startsHop())
        breathe.setLoadInput (context.consoleLoad);

    // A view onto satBuffer, not a copy: processDown writes its result there, and the mix below
    // reads it from there.
    juce::dsp::AudioBlock<float> wet = juce::dsp::AudioBlock<float> (satBuffer).getSubsetChannelBlock (0, static_cast<size_t> (channels)).getSubBlock (0, static_cast<size_t> (n));
    auto oversampled = oversampler.processUp (wet);
    saturateOversampled (oversampled, context, n);
    oversampler.processDown (wet);

    context.forEachStep (n, [&] (const StepPart& part)
    {
        const auto& blend = blends[part.step];
        for (int c = 0; c < channels; ++c)
        {
            float* out = buffer.getWritePointer (c);
            const float* saturated = satBuffer.getReadPointer (c);
            for (int i = part.first; i < part.first + part.count; ++i)
            {
                // The filter carries state per channel, so it must see each wet sample once and in
                // order, even where the share is 0.
                const float wet = offsetFilter.process (c, saturated[i]);
                // The make-up multiplies the finished blend, dry part included: dry 0.2 and wet
                // 0.6 at a share of 0.25 give 0.3, which is then raised.
                out[i] = boundedSample (out[i] + (wet - out[i]) * part.at (blend.share, i)) * part.at (blend.makeUp, i);
            }
        }
    });
}
} // namespace zarvek::bus
