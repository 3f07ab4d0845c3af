#include "GlueStage.h"

#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"


#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double glueRampSeconds = 0.1;
    constexpr double gainSmoothingSeconds = 0.00905;
    constexpr double makeUpSmoothingSeconds = 0.22;
    constexpr double detectorLowpassHz = 120.0;
    /** The detector hears the input less 82 % of its lows. */
    constexpr float detectorLowShare = 0.82f;

    constexpr double aliveRampSeconds = 0.05; ///< one unit of depth per 50 ms
    constexpr double alivePhaseWrap = 1000.0; ///< seconds
    constexpr double aliveRadiansPerSecond = 0.4461061568097506; ///< 2 pi x 0.071 Hz
    constexpr double maximumAliveDepth = 4.0;
    constexpr float aliveBaseDb = 0.1f, aliveSwingDb = 0.16f;
    /** Above 100 % the alive depth grows with the square of the excess: 46 at 400 %. */
    constexpr double aliveExcessGrowth = 5.0;

    constexpr float kneeStart = 0.68f, kneeWidth = 0.32f;
    constexpr float thresholdPerGlueDb = 12.0f, thresholdPerKneeDb = 8.0f;
    constexpr float kneeSlopeGain = 0.55f;
    constexpr float makeUpShareOfReduction = 0.8f;
    constexpr float blendPerGlue = 0.58f, blendPerKnee = 0.52f, largestBlend = 1.1f;
    constexpr float blendNormalisation = 0.38f;
    constexpr float wetPerKnee = 0.72f;
    constexpr float drivePerGlue = 1.15f;
    constexpr float smallestDriveTanh = 0.001f;
    constexpr float smallestRemainingGain = 0.000001f;

    /** The alive depth "busaliveamount" asks for; a value that is no number counts as 100 %. */
    double aliveDepthFor (float percent) noexcept
    {
        return std::isfinite (percent) ? std::clamp (percent * 0.01, 0.0, maximumAliveDepth) : 1.0;
    }
} // namespace

const GlueStage::Tables GlueStage::tables {
    { 0.01f, 0.006f, 0.0015f },  // attack time (s)
    { 0.28f, 0.18f, 0.1f },      // release time (s)
    { -20.0f, -22.0f, -18.0f },  // threshold base (dB)
    { 11.0f, 14.0f, 10.0f },     // limit factor on glue^0.9 (dB)
    { 7.0f, 8.0f, 6.0f },        // limit factor on the knee amount (dB)
    { 0.62f, 0.72f, 0.56f },     // slope (dB of reduction per dB over)
    { 1.0f, 1.2f, 0.9f },        // make-up on the knee amount (dB)
};

GlueStage::CharacterSettings GlueStage::CharacterSettings::at (float position, double sampleRate) noexcept
{
    return { static_cast<float> (onePoleCoefficient (atCharacter (tables.attackSeconds, position), sampleRate)),
             static_cast<float> (onePoleCoefficient (atCharacter (tables.releaseSeconds, position), sampleRate)),
             atCharacter (tables.thresholdDb, position),
             atCharacter (tables.limitPerGlueDb, position),
             atCharacter (tables.limitPerKneeDb, position),
             atCharacter (tables.slope, position),
             atCharacter (tables.makeUpPerKneeDb, position) };
}

GlueStage::CharacterSettings GlueStage::CharacterSettings::between (const CharacterSettings& a, const CharacterSettings& b, float t) noexcept
{
    const auto line = [t] (float from, float to) { return from + (to - from) * t; };
    return { line (a.attack, b.attack),
             line (a.release, b.release),
             line (a.thresholdDb, b.thresholdDb),
             line (a.limitPerGlueDb, b.limitPerGlueDb),
             line (a.limitPerKneeDb, b.limitPerKneeDb),
             line (a.slope, b.slope),
             line (a.makeUpPerKneeDb, b.makeUpPerKneeDb) };
}

void GlueStage::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    glueSmoother.reset (rampSteps (sampleRate, glueRampSeconds));
    detectorLowpassCoef = static_cast<float> (onePoleCoefficient (secondsForCorner (detectorLowpassHz), sampleRate));
    gainCoef = static_cast<float> (onePoleCoefficient (gainSmoothingSeconds, sampleRate));
    makeUpCoef = static_cast<float> (onePoleCoefficient (makeUpSmoothingSeconds, sampleRate));
    aliveRate = 1.0 / (aliveRampSeconds * sampleRate);
    aliveStepSine = std::sin (aliveRadiansPerSecond / sampleRate);
    aliveStepCosine = std::cos (aliveRadiansPerSecond / sampleRate);
    offsetFilter.prepare (spec);
    reset();
}

void GlueStage::reset() noexcept
{
    glueSmoother.setCurrentAndTargetValue (glueSmoother.getTargetValue());
    glueEnvelope = 0.0f;
    glueGain = glueMakeup = 1.0f;
    std::fill (std::begin (detectorLowpass), std::end (detectorLowpass), 0.0f);
    // A depth chosen before the first sample is there from it, without a ramp.
    aliveDepth = aliveTarget = aliveDepthFor (busAlivePercent);
    alivePhase = 0.0;
    aliveSine = 0.0;
    aliveCosine = 1.0;
    offsetFilter.reset();
    reductionDb = 0.0f;
}

void GlueStage::setGlueTarget (float glue) noexcept
{
    glueSmoother.setTargetValue (glue);
}

void GlueStage::setAlive (bool on, float percent) noexcept
{
    aliveOn = on;
    busAlivePercent = percent;
}

void GlueStage::follow (const ChainParameters& parameters) noexcept
{
    setGlueTarget (parameters.glue());
    setAlive (parameters.aliveOn(), parameters.busAlivePercent());
}

GlueStage::GlueShape GlueStage::shapeFor (float g) noexcept
{
    GlueShape shape;
    shape.p72 = std::pow (g, 0.72f);
    shape.p9 = std::pow (g, 0.9f);
    shape.drive = drivePerGlue * g + 1.0f;
    shape.driveTanh = std::tanh (shape.drive);
    return shape;
}

void GlueStage::startHop (const PieceContext& context, int hopLength) noexcept
{
    characterStart = CharacterSettings::at (context.character.start, sampleRate);
    characterEnd = CharacterSettings::at (context.character.end, sampleRate);

    aliveTarget = aliveDepthFor (busAlivePercent);
    // The alive sine, turned on by one sample's angle at a time from the hop's start.
    aliveSine = std::sin (alivePhase * aliveRadiansPerSecond);
    aliveCosine = std::cos (alivePhase * aliveRadiansPerSecond);
    alivePhase += hopLength / sampleRate;
    if (alivePhase >= alivePhaseWrap)
        alivePhase = std::fmod (alivePhase, alivePhaseWrap);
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

    const auto& position = context.character;
    float maxReduction = 0.0f;

    GlueShape shape;
    if (! glueSmoother.isSmoothing())
        shape = shapeFor (glueSmoother.getCurrentValue());

    float* samples[maxChannels] { buffer.getWritePointer (0), buffer.getWritePointer (channels - 1) };

    for (int i = 0; i < n; ++i)
    {
        aliveDepth += std::clamp (aliveTarget - aliveDepth, -aliveRate, aliveRate);
        const double aliveGain = aliveDepth <= 1.0 ? aliveDepth : 1.0 + aliveExcessGrowth * (aliveDepth - 1.0) * (aliveDepth - 1.0);

        const bool ramping = glueSmoother.isSmoothing();
        const float g = ramping ? glueSmoother.getNextValue() : glueSmoother.getCurrentValue();
        if (ramping)
            shape = shapeFor (g);
        const float knee = smoothStep01 ((g - kneeStart) / kneeWidth);

        float detector = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = samples[c][i];
            detectorLowpass[c] = (detectorLowpass[c] - x) * detectorLowpassCoef + x;
            detector = std::max (detector, std::abs (x - detectorLowShare * detectorLowpass[c]));
        }

        const int inHop = context.offset + i;
        const auto table = position.isSteady() || inHop + 1 >= hopLength
                            ? characterEnd
                            : CharacterSettings::between (characterStart, characterEnd, static_cast<float> (inHop + 1) / static_cast<float> (hopLength));

        glueEnvelope = (glueEnvelope - detector) * (detector > glueEnvelope ? table.attack : table.release) + detector;
        const float envelopeDb = dbFromGain (glueEnvelope);

        const float threshold = table.thresholdDb - thresholdPerGlueDb * shape.p72 - thresholdPerKneeDb * knee;
        const float over = std::max (envelopeDb - threshold, 0.0f);
        const float limit = table.limitPerGlueDb * shape.p9 + table.limitPerKneeDb * knee;
        float reduction = std::min ((1.0f + kneeSlopeGain * knee) * table.slope * over, limit);

        if (aliveOn)
        {
            const double sway = aliveSine * 0.5 + 0.5;
            reduction += static_cast<float> ((aliveBaseDb + aliveSwingDb * sway) * context.at (context.effectiveLoad, i, n) * aliveGain);
            const double turned = aliveSine * aliveStepCosine + aliveCosine * aliveStepSine;
            aliveCosine = aliveCosine * aliveStepCosine - aliveSine * aliveStepSine;
            aliveSine = turned;
        }

        const float targetGain = gainFromDb (-reduction);
        glueGain = (glueGain - targetGain) * gainCoef + targetGain;

        const float eased = smoothStep01 (g);
        const float makeUpGain = gainFromDb (eased * makeUpShareOfReduction * reduction + table.makeUpPerKneeDb * knee);
        glueMakeup = (glueMakeup - makeUpGain) * makeUpCoef + makeUpGain;

        if (g > 0.0f)
            maxReduction = std::max (maxReduction, 1.0f - glueGain);

        if (g == 0.0f)
        {
            for (int c = 0; c < channels; ++c)
                samples[c][i] = boundedSample (samples[c][i]);
            // The tanh branch is out: it comes back from silence.
            offsetFilter.reset();
            continue;
        }

        const float blend = std::min (blendPerGlue * eased + blendPerKnee * knee, largestBlend);
        const float norm = 1.0f / (1.0f + blendNormalisation * blend);
        const float wet = wetPerKnee * knee;
        const float totalGain = glueMakeup * glueGain;
        for (int c = 0; c < channels; ++c)
        {
            const float x = samples[c][i];
            const float y = offsetFilter.process (c, std::tanh (x * totalGain * shape.drive) / std::max (shape.driveTanh, smallestDriveTanh));
            const float a = (y * blend + x) * norm;
            samples[c][i] = boundedSample (a + (y - a) * wet);
        }
    }

    const float remainingDb = dbFromGain (std::max (1.0f - maxReduction, smallestRemainingGain));
    reductionDb = remainingDb < 0.0f ? -remainingDb : 0.0f;
}
} // namespace zarvek::bus
