/*
 * Compresses up to two channels of a piece in place. process readies the oscillator, the character
 * at each step's ends and the glue shape, then hands ranges that fit the work buffers to
 * processRange. There the levels, the gains with the tanh inputs, the tanh and the blend run as
 * separate loops, linked by those buffers. The parts carry state from sample to sample, so ranges
 * have to run in order, after prepare has sized the buffers.
 */
#include "GlueStage.h"

#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/FastDecibels.h"
#include "plugins/shared/dsp/FastTanh.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double glueRampSeconds = 0.1;
    constexpr float aliveBaseDb = 0.1f, aliveSwingDb = 0.16f;
    constexpr float kneeStart = 0.68f, kneeWidth = 0.32f;
    constexpr float smallestRemainingGain = 0.000001f;
} // namespace

void GlueStage::prepare (const StageSpec& spec)
{
    sampleRate = spec.sampleRate;
    // At least one sample, as process does nothing with empty buffers.
    const auto block = static_cast<size_t> (std::max (1, spec.maximumBlockSize));
    levelDb.assign (block, 0.0f);
    blendSteps.assign (block, BlendStep {});
    for (auto& channel : branchTanh)
        channel.assign (block, 0.0f);
    glueSmoother.reset (rampSteps (sampleRate, glueRampSeconds));
    prepareStages (spec, oscillator, detector, gainComputer, blend);
    reset();
}

void GlueStage::reset() noexcept
{
    glueSmoother.setCurrentAndTargetValue (glueSmoother.getTargetValue());
    resetStages (oscillator, detector, gainComputer, blend);
    reductionDb = 0.0f;
}

void GlueStage::setGlueTarget (float glue) noexcept
{
    glueSmoother.setTargetValue (glue);
}

void GlueStage::setAlive (bool on, float percent) noexcept
{
    aliveOn = on;
    oscillator.setAmount (percent);
}

void GlueStage::follow (const ChainParameters& parameters) noexcept
{
    setGlueTarget (parameters.glue());
    setAlive (parameters.aliveOn(), parameters.busAlivePercent());
}

void GlueStage::startSteps (const PieceContext& context, int numSamples) noexcept
{
    context.forEachStep (numSamples, [&] (const StepPart& part)
    {
        const auto& course = part.of (context.character);
        auto& characters = stepCharacters[part.step];
        // A steady course needs one evaluation, which start copies, so end has to be set first.
        characters.steady = course.isSteady();
        characters.end = GlueCharacter::at (course.end, sampleRate);
        characters.start = characters.steady ? characters.end : GlueCharacter::at (course.start, sampleRate);
    });
}

GlueCharacter GlueStage::characterAt (const StepPart& part, int i) const noexcept
{
    const auto& characters = stepCharacters[part.step];
    // Position in the whole step, even if the part begins inside it: with offset 8 in a step of
    // 32, the first sample lies at 9/32 of the line and the step's last sample takes end exactly.
    const int inStep = part.offset + i - part.first;
    if (characters.steady || inStep + 1 >= part.length)
        return characters.end;
    return GlueCharacter::between (characters.start, characters.end, static_cast<float> (inStep + 1) / static_cast<float> (part.length));
}

void GlueStage::process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    const int capacity = static_cast<int> (levelDb.size());
    // Cleared before the early return, so an empty piece reports no reduction.
    reductionDb = 0.0f;
    if (n == 0 || channels == 0 || capacity == 0)
        return;

    if (context.startsHop())
        oscillator.startHop (context.hopLengthFor (n));
    startSteps (context, n);

    GlueShape shape;
    // At rest one shape serves the whole piece; during a ramp processRange renews it, and the
    // reference carries the last one into later ranges.
    if (! glueSmoother.isSmoothing())
        shape = GlueShape::of (glueSmoother.getCurrentValue());

    // In mono both pointers name channel 0; the loops stop at channels, so the second goes unread.
    float* samples[maxChannels] { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };
    float maxReduction = 0.0f;
    // A piece longer than the buffers is split: 1000 samples at capacity 512 run as 512 and 488.
    for (int start = 0; start < n; start += capacity)
        maxReduction = std::max (maxReduction, processRange (samples, channels, context, start, std::min (capacity, n - start), n, shape));

    // The floor keeps the logarithm's argument above 0 should the gain be reduced to nothing.
    const float remainingDb = dbFromGain (std::max (1.0f - maxReduction, smallestRemainingGain));
    reductionDb = remainingDb < 0.0f ? -remainingDb : 0.0f;
}

float GlueStage::processRange (float* const* samples, int channels, const PieceContext& context,
                               int start, int count, int n, GlueShape& shape) noexcept
{
    // The detector hears each sample before glue changes it, so its envelopes
    // can run ahead of the gains.
    context.forEachStep (n, start, count, [&] (const StepPart& part)
    {
        for (int i = part.first; i < part.first + part.count; ++i)
        {
            const auto character = characterAt (part, i);
            levelDb[static_cast<size_t> (i - start)] = detector.next (samples, channels, i, character.attack, character.release);
        }
    });
    fastDbFromGain (levelDb.data(), levelDb.data(), count);

    float maxReduction = 0.0f;
    context.forEachStep (n, start, count, [&] (const StepPart& part)
    {
        const auto& load = part.of (context.effectiveLoad);
        for (int i = part.first; i < part.first + part.count; ++i)
        {
            // Samples count from the piece's start, the work buffers from the range's: with start
            // 512, sample 520 uses slot 8.
            const auto k = static_cast<size_t> (i - start);
            // Advanced with alive off too, so the depth still reaches its target in time.
            const double depthGain = oscillator.nextDepthGain();

            // Read before getNextValue, which may end the ramp: the ramp's last sample still has
            // to renew the shape.
            const bool ramping = glueSmoother.isSmoothing();
            const float g = ramping ? glueSmoother.getNextValue() : glueSmoother.getCurrentValue();
            if (ramping)
                shape = GlueShape::of (g);
            // The argument runs from 0 at g = 0.68 to 1 at g = 1, so 0.84 gives 0.5.
            const float knee = smoothStep01 ((g - kneeStart) / kneeWidth);

            const auto character = characterAt (part, i);
            float reduction = GlueGainComputer::reductionDb (levelDb[k], character, shape, knee);
            // Added after the limit, so alive still moves a reduction held there. At load and
            // depth gain 1 it adds 0.1 to 0.26 dB.
            if (aliveOn)
                reduction += static_cast<float> ((aliveBaseDb + aliveSwingDb * oscillator.takeSway()) * part.at (load, i) * depthGain);

            const float eased = smoothStep01 (g);
            gainComputer.follow (reduction, eased, knee, character.makeUpPerKneeDb);

            // At glue 0 the gains move on unheard, so they stay out of the reported reduction.
            if (g > 0.0f)
                maxReduction = std::max (maxReduction, 1.0f - gainComputer.getGain());

            auto& step = blendSteps[k];
            // Kept per sample, because glue may ramp and the blend runs only after the whole
            // range's tanh.
            step = { GlueBlend::Mix::at (eased, knee), shape.driveTanh, g == 0.0f };
            const float gain = gainComputer.getMakeUp() * gainComputer.getGain();
            for (int c = 0; c < channels; ++c)
                branchTanh[c][k] = GlueBlend::tanhInput (samples[c][i], gain, shape);
        }
    });

    for (int c = 0; c < channels; ++c)
        fastTanh (branchTanh[c].data(), branchTanh[c].data(), count);

    // Samples are overwritten only here, once the detector and the tanh inputs have read them dry.
    for (int k = 0; k < count; ++k)
    {
        const int i = start + k;
        const auto& step = blendSteps[static_cast<size_t> (k)];
        if (step.glueOut)
        {
            for (int c = 0; c < channels; ++c)
                samples[c][i] = boundedSample (samples[c][i]);
            // The tanh branch is out: it comes back from silence.
            blend.reset();
            continue;
        }
        for (int c = 0; c < channels; ++c)
            samples[c][i] = blend.finish (c, samples[c][i], branchTanh[c][static_cast<size_t> (k)], step.driveTanh, step.mix);
    }
    return maxReduction;
}
} // namespace zarvek::bus
