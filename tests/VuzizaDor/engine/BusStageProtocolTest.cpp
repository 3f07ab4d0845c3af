/*
 * Checks that a reset leaves no trace of earlier audio, first stage by stage and then for the
 * whole processor. Each stage is wrapped behind one small interface, so a single loop can build,
 * set up, prepare, run and reset stages whose process calls differ. Two instances get the same
 * quiet chirp: one straight after preparation, the other after loud noise and a reset. Their
 * outputs must match bit for bit. Figures that are not audio, such as meter readings, are added to
 * the pass so the same comparison covers them.
 */
#include "plugins/VuzizaDor/engine/BusMeters.h"
#include "plugins/VuzizaDor/engine/BusOversampler.h"
#include "plugins/VuzizaDor/engine/BusResources.h"
#include "plugins/VuzizaDor/engine/DriveStage.h"
#include "plugins/VuzizaDor/engine/GlueStage.h"
#include "plugins/VuzizaDor/engine/OutputGain.h"
#include "plugins/VuzizaDor/engine/ProgramAnalysis.h"
#include "plugins/VuzizaDor/engine/SaturationStage.h"
#include "plugins/VuzizaDor/engine/SweetStage.h"
#include "plugins/VuzizaDor/engine/VuzizaDorAudioProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
using namespace zarvek::bus;
using zarvek::StageSpec;

// At 48 kHz a pass lasts 5 ms, so the 60 passes of the stage test span 0.3 s and the 80 of the
// processor test 0.4 s.
constexpr int passLength = 240;

/** A stage driven through its protocol: set up (the targets a chain gives it
    before preparing or resetting it), prepare, reset, and one pass of audio. */
struct Driven
{
    // Cases are owned and destroyed through a pointer to this base, so the destructor must be
    // virtual for the wrapped stage to be destroyed as well.
    virtual ~Driven() = default;
    virtual void setUp() = 0;
    virtual void prepare (const StageSpec& spec) = 0;
    virtual void reset() = 0;
    virtual void run (juce::AudioBuffer<float>& pass) = 0;
};

// Adapts a concrete stage to Driven. The stage needs no common base class, just prepare
// (StageSpec) and reset(); whatever else it needs goes through the two stored functions.
template <typename Stage>
struct DrivenStage : Driven
{
    // The arguments go straight to the stage's constructor, which builds it in place, so a stage
    // need not be copyable or movable.
    template <typename... Arguments>
    explicit DrivenStage (Arguments&&... arguments) : stage (std::forward<Arguments> (arguments)...)
    {
    }

    // A do-nothing default rather than an empty function: calling an empty std::function throws,
    // and setUp() calls this without a check.
    std::function<void (Stage&)> setUpStage = [] (Stage&) {};
    // Has no default, so it must be assigned before the first run().
    std::function<void (Stage&, juce::AudioBuffer<float>&)> runStage;
    Stage stage;

    void setUp() override { setUpStage (stage); }
    void prepare (const StageSpec& spec) override { stage.prepare (spec); }
    void reset() override { stage.reset(); }
    void run (juce::AudioBuffer<float>& pass) override { runStage (stage, pass); }
};

struct StageCase
{
    // Not owned: the text has to outlive the case, as the string literals in stageCases() do.
    const char* name;
    std::function<std::unique_ptr<Driven>()> make;
};

// Stage is named explicitly at the call, which lets plain lambdas convert to the two std::function
// parameters. The trailing arguments are kept for the stage's constructor.
template <typename Stage, typename... Arguments>
StageCase stageCase (const char* name, std::function<void (Stage&)> setUp, std::function<void (Stage&, juce::AudioBuffer<float>&)> run,
                     Arguments... arguments)
{
    // Captures by copy, because the returned function outlives this call's parameters.
    return { name, [=]
             {
                 // Every call builds a new stage from the same stored arguments, so the fresh and
                 // the used instance start out alike.
                 auto driven = std::make_unique<DrivenStage<Stage>> (arguments...);
                 // A case that passes {} arrives here as an empty function; assigning it would
                 // replace the do-nothing default and make setUp() throw.
                 if (setUp)
                     driven->setUpStage = setUp;
                 driven->runStage = run;
                 return std::unique_ptr<Driven> (std::move (driven));
             } };
}

/** Passes of a signal: loud noise, or a quieter chirp, each pass its own. */
juce::AudioBuffer<float> signalPass (int pass, bool noise)
{
    juce::AudioBuffer<float> buffer (2, passLength);
    // The seed depends on the pass alone, so pass 5 uses seed 22 in every run and the noise is
    // repeatable.
    juce::Random random (pass + 17);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < passLength; ++i)
        {
            // Counts samples from the start of pass 0, so the chirp runs on across pass
            // boundaries: pass 2 starts at n = 480.
            const double n = pass * passLength + i;
            // Noise lies within -1.5 to 1.5, well above the chirp's peak of 0.4. The chirp's phase
            // grows with n squared, so its frequency rises steadily, and adding c puts the right
            // channel one radian ahead so the two channels differ.
            buffer.setSample (c, i, noise ? 3.0f * (random.nextFloat() - 0.5f) : static_cast<float> (0.4 * std::sin (n * n * 1.0e-6 + c)));
        }
    return buffer;
}

// Numbering restarts at pass 0 on each call, so two calls with the same noise flag feed identical
// input, whatever the stage has played before.
std::vector<juce::AudioBuffer<float>> runPasses (Driven& stage, int passes, bool noise)
{
    std::vector<juce::AudioBuffer<float>> outputs;
    for (int pass = 0; pass < passes; ++pass)
    {
        auto buffer = signalPass (pass, noise);
        stage.run (buffer);
        // The stage works in place, so by now the buffer holds its output.
        outputs.push_back (buffer);
    }
    return outputs;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Compares bytes, not values: 0.0 and -0.0 count as different, while identical NaN patterns
    // count as equal. The sizes come from a, so b must have at least as many channels and samples.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

/** Writes a value into the pass, so the output shows it. */
void showValue (juce::AudioBuffer<float>& pass, float value)
{
    for (int c = 0; c < pass.getNumChannels(); ++c)
        juce::FloatVectorOperations::add (pass.getWritePointer (c), value, pass.getNumSamples());
}

/** The meters publish into readouts of their own; the pass shows what they read. */
struct MetersWithReadouts
{
    // Declared before meters because members are constructed in that order and meters is given the
    // readouts when it is built.
    MeterReadouts readouts;
    BusMeters meters { readouts };

    void prepare (const StageSpec& spec) { meters.prepare (spec); }
    void reset() noexcept { meters.reset(); }
};

std::vector<StageCase> stageCases()
{
    // Where a case has a set-up, it gives a different target from the one its passes ask for, so
    // the first pass after a prepare or reset begins with a change of target.
    return {
        stageCase<ProgramAnalysis> ("programme analysis", {},
                                    [] (ProgramAnalysis& s, auto& pass)
                                    {
                                        s.addInput (pass);
                                        s.addLoad (0.5f, pass.getNumSamples());
                                        s.closeWindowIfFull();
                                        // The mix is a returned figure, not audio, so it is added
                                        // to the pass where the comparison can see it.
                                        showValue (pass, s.getProgramMix());
                                    }),
        stageCase<DriveStage> ("drive", {}, [] (DriveStage& s, auto& pass) { s.process (pass, 0.6f); }, embeddedImpulseResponse()),
        stageCase<SaturationStage> ("saturation with breathe", {},
                                    [] (SaturationStage& s, auto& pass)
                                    {
                                        s.setBreathe (0.35f, 0.8f);
                                        s.process (pass, 0.9f, 0.7f, 0.6f, 1.7f);
                                    }),
        stageCase<GlueStage> ("glue and alive", [] (GlueStage& s) { s.setGlueTarget (0.3f); },
                              [] (GlueStage& s, auto& pass)
                              {
                                  s.setGlueTarget (0.9f);
                                  // The argument is evaluated first, so the returned figure is
                                  // added to audio the stage has already processed and never
                                  // becomes its input.
                                  showValue (pass, s.process (pass, { 0.5f, true, 250.0f, 0.7f }));
                              }),
        stageCase<SweetStage> ("sweet", [] (SweetStage& s) { s.setTargets (true, 0.5f); },
                               [] (SweetStage& s, auto& pass)
                               {
                                   s.setTargets (true, 2.0f);
                                   s.process (pass);
                               }),
        stageCase<OutputGain> ("output gain", [] (OutputGain& s) { s.setTargetDb (-6.0f); },
                               [] (OutputGain& s, auto& pass)
                               {
                                   // From the set-up's -6 dB to 4 dB is a gain change from about
                                   // 0.50 to about 1.58.
                                   s.setTargetDb (4.0f);
                                   s.process (pass);
                               }),
        stageCase<MetersWithReadouts> ("meters and loudness", {},
                                       [] (MetersWithReadouts& s, auto& pass)
                                       {
                                           s.meters.measure (pass.getReadPointer (0), pass.getReadPointer (1), pass.getNumSamples(), InputFigures {});
                                           // One sum brings three readings into the comparison at
                                           // once.
                                           showValue (pass, s.readouts.loudnessMomentary.load() + s.readouts.crestDb.load() + s.readouts.correlation.load());
                                       }),
    };
}

/** Each stage, reset after loud noise, gives what a freshly prepared stage
    gives, bit for bit: nothing of the noise is left in it. */
TEST (BusStageProtocol, ResetGivesWhatAFreshlyPreparedStageGives)
{
    const StageSpec spec { 48000.0, passLength, 2 };
    for (const auto& stage : stageCases())
    {
        auto fresh = stage.make();
        fresh->setUp();
        fresh->prepare (spec);
        const auto expected = runPasses (*fresh, 60, false);

        auto used = stage.make();
        used->setUp();
        used->prepare (spec);
        runPasses (*used, 60, true);
        // The noise passes left the targets at their running values, glue at 0.9 for example. The
        // fresh stage was prepared with 0.3, so the set-up is repeated to let the reset start from
        // the same target.
        used->setUp();
        used->reset();
        const auto actual = runPasses (*used, 60, false);

        for (size_t pass = 0; pass < expected.size(); ++pass)
            ASSERT_TRUE (sameBits (actual[pass], expected[pass])) << stage.name << " pass " << pass;
    }
}

/** The processor's reset walks the chain and the bypass fader: after it the BUS
    plays as freshly prepared. The transformer model keeps its own memory, so
    "iron" is 0 here, where the model is not heard. */
TEST (BusStageProtocol, ProcessorResetGivesWhatAFreshlyPreparedProcessorGives)
{
    const auto configure = [] (VuzizaDorAudioProcessor& processor)
    {
        // Only the first entry spells out the pair type; the braced entries after it convert to
        // that type.
        for (const auto& [id, value] : { std::pair { "iron", 0.0f }, { "drive", 85.0f }, { "load", 70.0f }, { "glue", 90.0f },
                                         { "character", 2.0f }, { "breathe", 2.0f }, { "sweetamount", 150.0f }, { "output", -2.0f } })
            zarvek::test::setPlain (processor.parameters, id, value);
    };
    const auto render = [] (VuzizaDorAudioProcessor& processor, bool noise)
    {
        std::vector<juce::AudioBuffer<float>> outputs;
        juce::MidiBuffer midi;
        for (int pass = 0; pass < 80; ++pass)
        {
            auto block = signalPass (pass, noise);
            processor.processBlock (block, midi);
            outputs.push_back (block);
        }
        return outputs;
    };

    VuzizaDorAudioProcessor fresh;
    configure (fresh);
    fresh.prepareToPlay (48000.0, passLength);
    const auto expected = render (fresh, false);

    VuzizaDorAudioProcessor used;
    configure (used);
    used.prepareToPlay (48000.0, passLength);
    // Run only for the state it leaves behind; the output is dropped.
    render (used, true);
    // Nothing is configured again before this reset, because rendering here changes no parameter.
    used.reset();
    const auto actual = render (used, false);

    for (size_t pass = 0; pass < expected.size(); ++pass)
        ASSERT_TRUE (sameBits (actual[pass], expected[pass])) << "pass " << pass;
}

/** Hosts may reset a processor they have not prepared yet. */
TEST (BusStageProtocol, ResetBeforeThePreparationIsHarmless)
{
    VuzizaDorAudioProcessor processor;
    // The reset comes before any prepareToPlay; the usual preparation and one block follow, with
    // the parameters left at their defaults.
    processor.reset();
    processor.prepareToPlay (48000.0, passLength);
    auto block = signalPass (0, false);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_EQ (block.getSample (0, 0), 0.0f) << "the chain's latency leads with silence";
}
} // namespace
