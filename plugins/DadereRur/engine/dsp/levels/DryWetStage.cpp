#include "DryWetStage.h"

#include "plugins/shared/dsp/DelaySizing.h"
#include "plugins/shared/dsp/Gain.h"

#include <algorithm>

namespace zarvek::pre
{
namespace
{
    constexpr int usualDelay = 2048;
    constexpr double rampSeconds = 0.05;
} // namespace

void DryWetStage::prepare (const StageSpec& spec)
{
    const int channels = std::max (1, spec.numChannels);
    prepareDelay (dryDelay, channels, spec.latency, usualDelay);
    delayedDry.setSize (channels, std::max (1, spec.maximumBlockSize));
    dryGain.reset (rampSteps (spec.sampleRate, rampSeconds));
    wetGain.reset (rampSteps (spec.sampleRate, rampSeconds));
    reset();
}

void DryWetStage::reset() noexcept
{
    dryDelay.reset();
    delayedDry.clear();
    dryGain.setCurrentAndTargetValue (dryGain.getTargetValue());
    wetGain.setCurrentAndTargetValue (wetGain.getTargetValue());
}

void DryWetStage::setMix (float wetProportion) noexcept
{
    const float mix = std::clamp (wetProportion, 0.0f, 1.0f);
    dryGain.setTargetValue (1.0f - mix);
    wetGain.setTargetValue (mix);
}

void DryWetStage::pushDry (const juce::AudioBuffer<float>& dry, int numChannels) noexcept
{
    const int passLength = dry.getNumSamples();
    delayedDry.setSize (delayedDry.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < numChannels; ++c)
        dryDelay.process (c, dry.getReadPointer (c), delayedDry.getWritePointer (c), passLength);
}

void DryWetStage::process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings&) noexcept
{
    pushDry (context.dryCopy, context.numChannels);
    setMix (context.controls.mix.end);
    mixWet (pass, context.numChannels);
}

void DryWetStage::mixWet (juce::AudioBuffer<float>& wet, int numChannels) noexcept
{
    const int passLength = wet.getNumSamples();
    float* const* out = wet.getArrayOfWritePointers();
    const float* const* dry = delayedDry.getArrayOfReadPointers();

    if (! wetGain.isSmoothing() && ! dryGain.isSmoothing())
    {
        const float w = wetGain.getTargetValue(), d = dryGain.getTargetValue();
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < passLength; ++i)
                out[c][i] = out[c][i] * w + dry[c][i] * d;
        return;
    }

    for (int i = 0; i < passLength; ++i)
    {
        const float w = wetGain.getNextValue(), d = dryGain.getNextValue();
        for (int c = 0; c < numChannels; ++c)
            out[c][i] = out[c][i] * w + dry[c][i] * d;
    }
}
} // namespace zarvek::pre
