/*
 * Delays the dry copy of a pass and blends it with the processed one. pushDry leaves the delayed
 * samples in delayedDry, and mixWet reads them from there, so a push of the same length and
 * channels has to come before each mix. The weights add up to 1.
 */
#include "DryWetStage.h"

#include "plugins/shared/dsp/DelaySizing.h"

#include <algorithm>

namespace zarvek::pre
{
namespace
{
    constexpr int usualDelay = 2048;

    float wetShare (float mix) noexcept { return std::clamp (mix, 0.0f, 1.0f); }
} // namespace

void DryWetStage::prepare (const StageSpec& spec)
{
    const int channels = std::max (1, spec.numChannels);
    prepareDelay (dryDelay, channels, spec.latency, usualDelay);
    delayedDry.setSize (channels, std::max (1, spec.maximumBlockSize));
    reset();
}

void DryWetStage::reset() noexcept
{
    dryDelay.reset();
    delayedDry.clear();
}

void DryWetStage::pushDry (const juce::AudioBuffer<float>& dry, int numChannels) noexcept
{
    const int passLength = dry.getNumSamples();
    // Shrinks or regrows within the memory from prepare, without allocating as long as the pass is
    // no longer than maximumBlockSize.
    delayedDry.setSize (delayedDry.getNumChannels(), passLength, false, false, true);
    for (int c = 0; c < numChannels; ++c)
        dryDelay.process (c, dry.getReadPointer (c), delayedDry.getWritePointer (c), passLength);
}

void DryWetStage::process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings&) noexcept
{
    pushDry (context.dryCopy, context.numChannels);
    mixWet (pass, context.numChannels, context.controls.mix);
}

void DryWetStage::mixWet (juce::AudioBuffer<float>& wet, int numChannels, const PieceRamp& mix) noexcept
{
    const int passLength = wet.getNumSamples();
    float* const* out = wet.getArrayOfWritePointers();
    const float* const* dry = delayedDry.getArrayOfReadPointers();

    if (mix.isSteady())
    {
        // At mix 0.25, a wet 0.8 and a dry 0.4 give 0.2 + 0.3 = 0.5.
        const float w = wetShare (mix.end), d = 1.0f - w;
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < passLength; ++i)
                out[c][i] = out[c][i] * w + dry[c][i] * d;
        return;
    }

    // Samples form the outer loop here, so the mix is worked out once per sample and all channels
    // share its weights.
    for (int i = 0; i < passLength; ++i)
    {
        const float w = wetShare (mix.at (i, passLength)), d = 1.0f - w;
        for (int c = 0; c < numChannels; ++c)
            out[c][i] = out[c][i] * w + dry[c][i] * d;
    }
}
} // namespace zarvek::pre
