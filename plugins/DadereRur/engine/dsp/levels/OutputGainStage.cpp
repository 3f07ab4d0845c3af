/*
 * Applies the output gain and then bounds the samples. Each follow picks the target, either the
 * parameter or the value the gain match holds, and process moves the shared ramp towards it over
 * the pass. The ramp advances by the length of every pass, whether the pass is silent or not.
 */
#include "OutputGainStage.h"

#include "plugins/shared/dsp/Gain.h"
#include "plugins/shared/dsp/SampleBound.h"

namespace zarvek::pre
{
namespace
{
/** The dry/wet mix's own ramp time. */
constexpr double rampSeconds = 0.05;
} // namespace

void OutputGainStage::prepare (const StageSpec& spec) noexcept
{
    gain.reset (rampSteps (spec.sampleRate, rampSeconds));
    reset();
}

void OutputGainStage::follow (const ChainParameters& parameters) noexcept
{
    const float outputDb = parameters.outputDb();
    // A held value takes precedence over the parameter; an empty result means there is none.
    const auto matched = gainMatch.heldOutputDb (outputDb);
    // On the parameter's steps, as the timer will set it: taking it over changes nothing heard.
    setTargetDb (matched.has_value() ? parameters.legalOutputDb (*matched) : outputDb);
}

void OutputGainStage::setTargetDb (float dB) noexcept
{
    gain.setTargetValue (gainFromDb (dB));
}

void OutputGainStage::process (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    const int passLength = buffer.getNumSamples();
    // Asking for write pointers would drop the buffer's clear mark, so this check comes first.
    if (buffer.hasBeenCleared() || passLength <= 0)
    {
        gain.skip (passLength);
        return;
    }

    channels = juce::jmin (channels, buffer.getNumChannels());
    float* const* samples = buffer.getArrayOfWritePointers();
    if (! gain.isSmoothing())
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::multiply (samples[c], gain.getCurrentValue(), passLength);
        return;
    }

    // Samples form the outer loop so that the ramp advances once per sample and the channels share
    // each gain.
    for (int i = 0; i < passLength; ++i)
    {
        const float g = gain.getNextValue();
        for (int c = 0; c < channels; ++c)
            samples[c][i] *= g;
    }
}

void OutputGainStage::process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings&) noexcept
{
    process (pass, context.numChannels);
    // The bound comes after the gain, which can itself raise a sample.
    boundChannels (pass, context.numChannels);
}
} // namespace zarvek::pre
