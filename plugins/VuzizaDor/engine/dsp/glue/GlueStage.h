#pragma once

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/VuzizaDor/engine/dsp/filters/DcBlocker.h"
#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::bus
{
/** "Glue": a bus compressor whose threshold, ratio, limit, timing and make-up
    follow the glue amount and the bus character, fed by a detector that leans
    towards the mids and highs, its gain applied inside a soft tanh and mixed in
    parallel with the dry signal. "Alive" moves the gain reduction slowly (a
    0.071 Hz sine) with the effective console load. The character's constants
    and the load follow their courses sample by sample; the offset the tanh
    makes of an uneven wave is taken off its branch. */
class GlueStage
{
public:
    /** The character tables, one value per character. */
    struct Tables
    {
        CharacterValues attackSeconds;
        CharacterValues releaseSeconds;
        CharacterValues thresholdDb;
        CharacterValues limitPerGlueDb;  ///< on glue^0.9
        CharacterValues limitPerKneeDb;  ///< on the knee amount
        CharacterValues slope;           ///< dB of reduction per dB over
        CharacterValues makeUpPerKneeDb; ///< on the knee amount
    };
    static const Tables tables;

    /** The table values at one character position, with the envelope
        coefficients for the rate. */
    struct CharacterSettings
    {
        float attack, release, thresholdDb, limitPerGlueDb, limitPerKneeDb, slope, makeUpPerKneeDb;

        static CharacterSettings at (float position, double sampleRate) noexcept;
        /** The straight line from a to b at t (0..1), field by field. */
        static CharacterSettings between (const CharacterSettings& a, const CharacterSettings& b, float t) noexcept;
    };

    /** The smoother's ramp and the one-pole coefficients for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Envelope 0, gains 1, alive at rest on its target, "glue" at its target. */
    void reset() noexcept;

    /** "glue" as 0..1: the smoother's target (a change ramps over 100 ms). */
    void setGlueTarget (float glue) noexcept;
    /** "alive" and "busaliveamount" in per cent (not a number counts as 100 %). */
    void setAlive (bool on, float percent) noexcept;
    void follow (const ChainParameters& parameters) noexcept;

    /** The first two channels of a piece in place. */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

    /** The last piece's largest gain reduction in dB (0 or more). */
    float getReductionDb() const noexcept { return reductionDb; }

private:
    static constexpr int maxChannels = 2;

    /** The shaping powers of one glue value. */
    struct GlueShape
    {
        float p72 = 0.0f, p9 = 0.0f, drive = 1.0f, driveTanh = 0.0f;
    };
    static GlueShape shapeFor (float glue) noexcept;

    /** The character's settings at the hop's ends, the alive target, and the
        alive sine where the hop starts. */
    void startHop (const PieceContext& context, int hopLength) noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> glueSmoother;
    DcBlocker offsetFilter;
    bool aliveOn = true;
    float busAlivePercent = 100.0f;
    float reductionDb = 0.0f;
    double sampleRate = 48000.0;
    float detectorLowpassCoef = 0.0f;
    float gainCoef = 0.0f, makeUpCoef = 0.0f;

    float glueEnvelope = 0.0f;
    float glueGain = 1.0f;
    float glueMakeup = 1.0f;
    float detectorLowpass[maxChannels] {};
    CharacterSettings characterStart {}, characterEnd {}; ///< at the hop's start and end
    double aliveDepth = 1.0, aliveTarget = 1.0, aliveRate = 0.0, alivePhase = 0.0;
    double aliveSine = 0.0, aliveCosine = 1.0;         ///< the alive sine at the next sample
    double aliveStepSine = 0.0, aliveStepCosine = 1.0; ///< one sample's turn of it
};
} // namespace zarvek::bus
