/*
 * Runs the programme through a neural transformer model and blends the result with the same
 * programme delayed by the model's latency. process copies the pushed input to a work buffer,
 * turns the caller's buffer into the delayed dry branch, then runs the model, so a failed run
 * still leaves lined-up dry sound. prepare must come first, as it sizes the buffers and sets that
 * latency. One smoothed iron value steers push, make-up and blend.
 */
#include "IronStage.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/DelaySizing.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    const juce::String modelName = "V600-UD transformer";

    /** Above 100 % "iron" drives the model by this much per unit, 8 dB at 150 %. */
    constexpr float pushDbPerUnit = 16.0f;
    /** The model runs about 8 dB below unity: made up after it, less as it is pushed. */
    constexpr float modelMakeUpDb = 8.05f;
    constexpr float makeUpLossPerPushDb = 0.75f;
    constexpr double rampSeconds = 0.06;

    float pushDbFor (float iron) noexcept { return std::max (iron - 1.0f, 0.0f) * pushDbPerUnit; }
    // The make-up falls by three quarters of the push: at 1.5 the push is 8 dB, so the make-up is
    // 8.05 - 6 = 2.05 dB.
    float makeUpFor (float iron) noexcept { return gainFromDb (modelMakeUpDb - makeUpLossPerPushDb * pushDbFor (iron)); }

} // namespace

void IronStage::prepare (const StageSpec& spec)
{
    const int channels = juce::jlimit (1, maxChannels, spec.numChannels);
    const int block = std::max (1, spec.maximumBlockSize);
    constexpr bool withEco = true;

    const bool ready = bank.prepare (spec.sampleRate, block, files.data96, files.size96, files.data48, files.size48, modelName, withEco);
    // The dry delay below takes its length from this, so the bank has to be prepared first.
    latency = ready ? static_cast<float> (bank.getAlignedLatency()) : 0.0f;

    prepareDelay (dryDelay, channels, latency, 0);
    offsetFilter.prepare (spec);
    ironSmoother.reset (rampSteps (spec.sampleRate, rampSeconds));
    modelBuffer.setSize (maxChannels, block);
    ironCourse.assign (static_cast<size_t> (block), 0.0f);
    courseGains.assign (static_cast<size_t> (block), 1.0f);
    reset();
}

void IronStage::reset() noexcept
{
    bank.reset();
    dryDelay.reset();
    offsetFilter.reset();
    // Jumps to the target, so a ramp under way is dropped rather than finished after the reset.
    ironSmoother.setCurrentAndTargetValue (ironSmoother.getTargetValue());
    modelBuffer.clear();
}

void IronStage::follow (const ChainParameters& parameters) noexcept
{
    setIronTarget (parameters.iron());
}

juce::String IronStage::getModelError() const
{
    if (bank.isPrepared())
        return {};
    // The highest slot with an error text wins; the sentence below covers a failure that left
    // none.
    for (int slot = NeuralModelBank::numSlots - 1; slot >= 0; --slot)
        if (const auto& error = bank.getSlot (slot).getLastError(); error.isNotEmpty())
            return error;
    return "The transformer model could not be prepared.";
}

void IronStage::process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    // The work buffers hold only the prepared block: a longer piece is left as it came, and the
    // ramp does not advance.
    if (n == 0 || n > modelBuffer.getNumSamples() || channels == 0)
        return;

    // "iron" moves sample by sample from the sample its value came with.
    const bool moving = ironSmoother.isSmoothing();
    if (moving)
        for (int i = 0; i < n; ++i)
        {
            // Drawn once for both channels, since a draw per channel would run the ramp too fast.
            // The ramp may end inside the piece; moving was read before, so the whole piece keeps
            // to this course.
            ironCourse[static_cast<size_t> (i)] = ironSmoother.getNextValue();
            courseGains[static_cast<size_t> (i)] = gainFromDb (pushDbFor (ironCourse[static_cast<size_t> (i)]));
        }
    const float steadyIron = ironSmoother.getCurrentValue();
    const auto ironAt = [&] (int i) { return moving ? ironCourse[static_cast<size_t> (i)] : steadyIron; };
    const float steadyPush = gainFromDb (pushDbFor (steadyIron));
    juce::AudioBuffer<float> model (modelBuffer.getArrayOfWritePointers(), channels, n);
    // The model's input is taken here, before the dry delay overwrites the buffer in place.
    for (int c = 0; c < channels; ++c)
    {
        if (moving)
            juce::FloatVectorOperations::multiply (model.getWritePointer (c), buffer.getReadPointer (c), courseGains.data(), n);
        else
            juce::FloatVectorOperations::multiply (model.getWritePointer (c), buffer.getReadPointer (c), steadyPush, n);
    }

    // The dry branch from here on: the input lined up with the model's output.
    for (int c = 0; c < channels; ++c)
        dryDelay.process (c, buffer.getReadPointer (c), buffer.getWritePointer (c), n);

    const bool ran = bank.isPrepared() && bank.process (model, channels, context.quality, context.offline);
    if (! ran)
        return; // the lined-up dry programme, whatever "iron" says

    // The push is already applied, so its buffer can take the make-up.
    if (moving)
        for (int i = 0; i < n; ++i)
            courseGains[static_cast<size_t> (i)] = makeUpFor (ironAt (i));
    const float steadyMakeUp = makeUpFor (steadyIron);
    for (int c = 0; c < channels; ++c)
    {
        float* out = buffer.getWritePointer (c);
        const float* wet = model.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float makeUp = moving ? courseGains[static_cast<size_t> (i)] : steadyMakeUp;
            // At 1.2 only the model is heard, with 3.2 dB of push; at 0.5 it is an even blend with
            // no push.
            const float w = std::clamp (ironAt (i), 0.0f, 1.0f);
            // Filtered even where w is 0, so the filter's history is current when iron rises.
            const float modelled = offsetFilter.process (c, boundedSample (wet[i] * makeUp));
            out[i] = boundedSample (out[i] + (modelled - out[i]) * w);
        }
    }
}
} // namespace zarvek::bus
