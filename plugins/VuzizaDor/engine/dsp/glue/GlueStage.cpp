#include "GlueStage.h"

#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"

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

void GlueStage::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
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

void GlueStage::startHop (const PieceContext& context, int hopLength) noexcept
{
    characterStart = GlueCharacter::at (context.character.start, sampleRate);
    characterEnd = GlueCharacter::at (context.character.end, sampleRate);
    oscillator.startHop (hopLength);
}

GlueCharacter GlueStage::characterAt (const PieceContext& context, int i, int hopLength) const noexcept
{
    const int inHop = context.offset + i;
    if (context.character.isSteady() || inHop + 1 >= hopLength)
        return characterEnd;
    return GlueCharacter::between (characterStart, characterEnd, static_cast<float> (inHop + 1) / static_cast<float> (hopLength));
}

void GlueStage::process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    reductionDb = 0.0f;
    if (n == 0 || channels == 0)
        return;

    const int hopLength = context.hopLengthFor (n);
    if (context.startsHop())
        startHop (context, hopLength);

    float maxReduction = 0.0f;
    GlueShape shape;
    if (! glueSmoother.isSmoothing())
        shape = GlueShape::of (glueSmoother.getCurrentValue());

    float* samples[maxChannels] { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

    for (int i = 0; i < n; ++i)
    {
        const double depthGain = oscillator.nextDepthGain();

        const bool ramping = glueSmoother.isSmoothing();
        const float g = ramping ? glueSmoother.getNextValue() : glueSmoother.getCurrentValue();
        if (ramping)
            shape = GlueShape::of (g);
        const float knee = smoothStep01 ((g - kneeStart) / kneeWidth);

        const auto character = characterAt (context, i, hopLength);
        const float envelope = detector.next (samples, channels, i, character.attack, character.release);
        float reduction = GlueGainComputer::reductionDb (dbFromGain (envelope), character, shape, knee);
        if (aliveOn)
            reduction += static_cast<float> ((aliveBaseDb + aliveSwingDb * oscillator.takeSway()) * context.at (context.effectiveLoad, i, n) * depthGain);

        const float eased = smoothStep01 (g);
        gainComputer.follow (reduction, eased, knee, character.makeUpPerKneeDb);

        if (g > 0.0f)
            maxReduction = std::max (maxReduction, 1.0f - gainComputer.getGain());

        if (g == 0.0f)
        {
            for (int c = 0; c < channels; ++c)
                samples[c][i] = boundedSample (samples[c][i]);
            // The tanh branch is out: it comes back from silence.
            blend.reset();
            continue;
        }

        const auto mix = GlueBlend::Mix::at (eased, knee);
        const float gain = gainComputer.getMakeUp() * gainComputer.getGain();
        for (int c = 0; c < channels; ++c)
            samples[c][i] = blend.process (c, samples[c][i], gain, shape, mix);
    }

    const float remainingDb = dbFromGain (std::max (1.0f - maxReduction, smallestRemainingGain));
    reductionDb = remainingDb < 0.0f ? -remainingDb : 0.0f;
}
} // namespace zarvek::bus
