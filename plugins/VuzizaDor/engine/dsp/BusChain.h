#pragma once

#include "plugins/VuzizaDor/engine/parameters/ChainParameters.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/DriveStage.h"
#include "plugins/VuzizaDor/engine/dsp/levels/ChainMeters.h"
#include "plugins/VuzizaDor/engine/dsp/levels/GainMatch.h"
#include "plugins/VuzizaDor/engine/dsp/glue/GlueStage.h"
#include "plugins/VuzizaDor/engine/dsp/model/IronStage.h"
#include "plugins/VuzizaDor/engine/dsp/levels/MeterReadouts.h"
#include "plugins/VuzizaDor/engine/dsp/levels/OutputGainStage.h"
#include "plugins/VuzizaDor/engine/dsp/analysis/ProgramAnalysis.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/SaturationStage.h"
#include "plugins/VuzizaDor/engine/dsp/pass/ChainControls.h"
#include "plugins/VuzizaDor/engine/dsp/filters/SweetStage.h"
#include "plugins/shared/dsp/FirstSound.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <tuple>

namespace zarvek::bus
{
/** What a preparation found. */
struct BusPreparation
{
    bool modelReady = false;    ///< the transformer model plays; without it "iron" passes the lined-up input
    bool impulseLoaded = false; ///< the impulse response was read; without it "drive" passes the lined-up input
    juce::String modelError;    ///< why the model could not be prepared
    float modelLatency = 0.0f;       ///< samples
    float convolutionLatency = 0.0f; ///< samples
    float oversamplingLatency = 0.0f; ///< samples
    int reportedLatency = 0;          ///< the sum, rounded: what the host is told
};

/** The BUS's processed sound: the bus chain, run in pieces that end on its
    10 ms analysis hops. Only wiring: each stage takes and smooths its own
    parameters. At the first sample of every piece the chain lets every stage
    follow the parameters (a host's values change only where its calls
    start); at the first sample of every control step (1 ms at most) it has
    the shared controls take their courses over the step, and at the first
    sample of every hop it reads the linked PREs' console load. Per piece it
    feeds the programme analysis, runs the audio stages in order (drive, iron,
    saturation, glue with alive, sweet, output) and hands the result to the
    meters and the gain match. So the sound depends on where the host's
    parameter changes land, never on where its blocks end. */
class BusChain
{
public:
    static constexpr int numChannels = 2;

    /** The transformer model and the impulse response come from the files. */
    BusChain (juce::AudioProcessorValueTreeState& state, MeterReadouts& readouts, IronStage::ModelFiles models, DriveStage::ImpulseFile impulse);

    /** Allocates: every stage for the spec's rate and for pieces of at most
        one analysis hop (the spec's latency is ignored: the chain has its
        own), so that memory does not grow with the host's block size.
        Values that follow parameters start at the parameters' present values. */
    const BusPreparation& prepare (const StageSpec& spec);

    /** Every stage and the model back to silence, as freshly prepared. At the
        first sound after it the chain starts afresh once
        more, taking the parameters as they are then at once, without gliding
        to them (a host sends its first values before the first call or inside
        it), and its clocks start there, so that a render does not depend on
        how much silence the host plays before the programme. */
    void reset() noexcept;

    bool isPrepared() const noexcept { return prepared; }

    /** Drops a measurement in progress (after a state load), the switch state
        seen and a match the output still holds. */
    void abandonGainMatch() noexcept;
    const BusPreparation& getPreparation() const noexcept { return preparation; }

    /** A gain match that finished. */
    struct GainMatchResult
    {
        std::optional<GainMatchTarget> output; ///< empty when there was too little programme
    };

    /** Runs the chain over a stereo pass in place, in pieces cut at the
        analysis hops; delayedDry is the pass's input delayed by the reported
        latency. Returns a gain match that finished in this pass; its output
        is heard from the end of the hop it finished in. */
    std::optional<GainMatchResult> process (juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry,
                                            const BlockContext& context) noexcept;

    /** While the chain does not run: meters the pass as the input and its
        delayed dry copy as the output. */
    void meterBypassed (const juce::AudioBuffer<float>& pass, const juce::AudioBuffer<float>& delayedDry, int numSamples) noexcept;

private:
    /** The stages that shape the sound, in the order the programme passes them. */
    auto audioStages() noexcept { return std::tie (drive, iron, saturation, glue, sweet, output); }
    /** Every stage, each listed once: what prepare and reset walk. */
    auto stages() noexcept { return std::tuple_cat (std::tie (analysis, controls), audioStages(), std::tie (meters, gainMatch)); }

    /** Every stage that has parameters takes their present values as targets. */
    void followParameters() noexcept;
    /** Every stage at rest on the parameters' present values. */
    void settle() noexcept;

    /** At a hop's first sample: the console load, and the programme mix the
        shared controls glide to over the hop. */
    void startHop (const BlockContext& block) noexcept;
    /** The shared controls' courses over every step that starts in a piece of
        n samples whose first sample is sample inHop of its hop. */
    void startSteps (int inHop, int numSamples) noexcept;
    std::optional<GainMatchResult> processPiece (juce::AudioBuffer<float>& piece, const juce::AudioBuffer<float>& delayedDry, int offset,
                                                 const BlockContext& block) noexcept;
    /** The output holds a finished match from the next sample on. */
    GainMatchResult takeGainMatch (const GainMatch::Result& result) noexcept;
    /** The console load N of the linked PREs; publishes their count. */
    float readConsoleLoad (const BlockContext& block) noexcept;

    ChainParameters parameters;
    MeterReadouts& readouts;

    ProgramAnalysis analysis;
    ChainControls controls;
    DriveStage drive;
    IronStage iron;
    SaturationStage saturation;
    GlueStage glue;
    SweetStage sweet;
    OutputGainStage output;
    ChainMeters meters;
    GainMatch gainMatch;

    PieceContext hop; ///< the current hop's controls and the current piece's place in it
    BusPreparation preparation;
    bool prepared = false;
    FirstSound firstSound;
};
} // namespace zarvek::bus
