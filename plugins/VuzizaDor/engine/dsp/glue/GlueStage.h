#pragma once

#include "GlueBlend.h"
#include "GlueCharacter.h"
#include "GlueDetector.h"
#include "GlueGainComputer.h"
#include "GlueOscillator.h"
#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zarvek::bus
{
/** "Glue": a bus compressor whose threshold, ratio, limit, timing and make-up
    follow the glue amount and the bus character, fed by a detector that leans
    towards the mids and highs, its gain applied inside a soft tanh and mixed in
    parallel with the dry signal. "Alive" moves the gain reduction slowly (a
    0.071 Hz sine) with the effective console load. The character's constants
    and the load follow their courses sample by sample, the character's
    constants taken at each control step's ends. */
class GlueStage
{
public:
    /** The smoother's ramp and every part for the rate, the work buffers for
        the largest block (allocates); then reset. */
    void prepare (const StageSpec& spec);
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
    static constexpr int maxChannels = GlueDetector::maxChannels;

    /** The character's settings at the ends of each step a piece of n samples holds. */
    void startSteps (const PieceContext& context, int numSamples) noexcept;
    /** The character's settings at sample i of the piece (in the part). */
    GlueCharacter characterAt (const StepPart& part, int i) const noexcept;

    /** What one sample's blend needs once the gains are known. */
    struct BlendStep
    {
        GlueBlend::Mix mix;
        float driveTanh;
        bool glueOut; ///< "glue" at 0: the sample passes, the branch rests
    };

    /** Samples start.. start + count of a piece of n (count up to the work
        buffers' length), pass by pass: the envelopes, their levels in dB, the
        gains, the branch's tanh in vectors, the blend. Returns the largest
        reduction of the gain (linear). */
    float processRange (float* const* samples, int channels, const PieceContext& context,
                        int start, int count, int n, GlueShape& shape) noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> glueSmoother;
    GlueOscillator oscillator;
    GlueDetector detector;
    GlueGainComputer gainComputer;
    GlueBlend blend;
    bool aliveOn = true;
    float reductionDb = 0.0f;
    double sampleRate = 48000.0;
    /** The character's settings at a step's ends. */
    struct StepCharacters
    {
        GlueCharacter start {}, end {};
        bool steady = true;
    };
    StepCharacters stepCharacters[ControlSteps::maxPerHop]; ///< per step of the hop

    // Per sample of a range: the detector's level, the blend's settings, the branch's tanh.
    std::vector<float> levelDb;
    std::vector<BlendStep> blendSteps;
    std::vector<float> branchTanh[maxChannels];
};
} // namespace zarvek::bus
