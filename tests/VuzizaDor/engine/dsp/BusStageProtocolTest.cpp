/*
 * Checks that stages and the whole processor play after a reset as they do when freshly prepared,
 * and that a reset may come before the first preparation. The code here supplies what is
 * particular to this plugin: a table of stages, each with a way to set it up and to run one pass,
 * and a parameter setting for the processor. Shared test helpers take these, do the driving and
 * comparing, and return a result that each test checks. Figures a stage reports beside its audio
 * are added to the pass, so they count as output too.
 */
#include "plugins/VuzizaDor/engine/dsp/levels/ChainMeters.h"
#include "plugins/VuzizaDor/engine/plugin/BusResources.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/DriveStage.h"
#include "plugins/VuzizaDor/engine/dsp/glue/GlueStage.h"
#include "plugins/VuzizaDor/engine/dsp/levels/OutputGainStage.h"
#include "plugins/VuzizaDor/engine/dsp/analysis/ProgramAnalysis.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/SaturationStage.h"
#include "plugins/VuzizaDor/engine/dsp/filters/SweetStage.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StageDriver.h"
#include "support/editor/JuceEnvironment.h"
#include "SteadyPiece.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::bus;
using zarvek::StageSpec;

// 5 ms at 48 kHz. The same length is given to the stage specification and to both processor
// helpers.
constexpr int passLength = 240;

using zarvek::test::drive;
using zarvek::test::nothingToSetUp;
using zarvek::test::showValue;
using zarvek::test::StageCase;

/** The meters publish into readouts of their own; the pass shows what they read. */
struct MetersWithReadouts
{
    // Must stay above meters: members are constructed in declaration order, and meters is given
    // the readouts when it is built.
    MeterReadouts readouts;
    ChainMeters meters { readouts };

    // Together with reset(), this lets the pair of readouts and meters stand in the table like any
    // other stage.
    void prepare (const StageSpec& spec) { meters.prepare (spec); }
    void reset() noexcept { meters.reset(); }
};

std::vector<StageCase> stageCases()
{
    // Each entry joins a name for failure messages to a set-up and a pass function. DriveStage is
    // built from an impulse response, so its entry hands that over as an extra argument. Where a
    // set-up sets targets, the pass asks for different ones, so the first pass after a prepare or
    // reset begins with a change.
    return {
        { "programme analysis", drive<ProgramAnalysis> (nothingToSetUp<ProgramAnalysis>,
                                                        [] (ProgramAnalysis& s, auto& pass)
                                                        {
                                                            // Input and load are both added before the window is
                                                            // offered for closing, and the mix is read last, so
                                                            // it reflects any window this pass has closed.
                                                            s.addInput (pass);
                                                            s.addLoad (0.5f, pass.getNumSamples());
                                                            s.closeWindowIfFull();
                                                            // The mix is a figure, not audio; adding it to the
                                                            // pass makes a leftover in the analysis visible in
                                                            // the output.
                                                            showValue (pass, s.getProgramMix());
                                                        }) },
        { "drive", drive<DriveStage> (nothingToSetUp<DriveStage>, [] (DriveStage& s, auto& pass) { s.process (pass, zarvek::test::SteadyPiece { 0.6f }); },
                                      embeddedImpulseResponse()) },
        { "saturation with breathe", drive<SaturationStage> ([] (SaturationStage& s) { s.setBreatheDepth (0.1f); },
                                                             [] (SaturationStage& s, auto& pass)
                                                             {
                                                                 // The set-up gave a depth of 0.1, so the first pass
                                                                 // moves it to 0.35; later passes repeat the same
                                                                 // value.
                                                                 s.setBreatheDepth (0.35f);
                                                                 s.process (pass, zarvek::test::SteadyPiece { 0.9f, 0.6f, 1.7f, 0.8f });
                                                             }) },
        { "glue and alive", drive<GlueStage> ([] (GlueStage& s)
                                              {
                                                  // This stage has two targets to set up, glue and
                                                  // alive. Both differ from what the pass asks for:
                                                  // 0.3 against 0.9, and 150 against 250.
                                                  s.setGlueTarget (0.3f);
                                                  s.setAlive (true, 150.0f);
                                              },
                                              [] (GlueStage& s, auto& pass)
                                              {
                                                  s.setGlueTarget (0.9f);
                                                  s.setAlive (true, 250.0f);
                                                  s.process (pass, zarvek::test::SteadyPiece { 0.0f, 0.7f, 0.5f });
                                                  // Read after process, so the reduction is the one
                                                  // this pass leaves behind, and added afterwards, so
                                                  // it never enters the stage as input.
                                                  showValue (pass, s.getReductionDb());
                                              }) },
        { "sweet", drive<SweetStage> ([] (SweetStage& s) { s.setTargets (true, 0.5f); },
                                      [] (SweetStage& s, auto& pass)
                                      {
                                          // Moves the amount from the set-up's 0.5 to 2.0 and
                                          // leaves the switch on, so the amount is the only target
                                          // that changes.
                                          s.setTargets (true, 2.0f);
                                          s.process (pass, zarvek::test::SteadyPiece {});
                                      }) },
        { "output gain", drive<OutputGainStage> ([] (OutputGainStage& s) { s.setTargetDb (-6.0f); },
                                                 [] (OutputGainStage& s, auto& pass)
                                                 {
                                                     // As a linear gain, the step from -6 dB to 4 dB goes
                                                     // from about 0.50 to about 1.58.
                                                     s.setTargetDb (4.0f);
                                                     s.process (pass, zarvek::test::SteadyPiece {});
                                                 }) },
        { "meters and loudness", drive<MetersWithReadouts> (nothingToSetUp<MetersWithReadouts>,
                                                            [] (MetersWithReadouts& s, auto& pass)
                                                            {
                                                                // The block is a read-only view of the pass, not a
                                                                // copy, so the meters cannot alter the audio; only
                                                                // the line below changes it.
                                                                s.meters.process (juce::dsp::AudioBlock<const float> (pass), LevelFigures {});
                                                                // The readouts are loaded after the meters have
                                                                // processed this pass, and their sum puts three
                                                                // readings into one comparison.
                                                                showValue (pass, s.readouts.loudnessMomentary.load() + s.readouts.crestDb.load()
                                                                                     + s.readouts.correlation.load());
                                                            }) },
    };
}

/** Each stage, reset after loud noise, gives what a freshly prepared stage
    gives, bit for bit: nothing of the noise is left in it. */
TEST (BusStageProtocol, ResetGivesWhatAFreshlyPreparedStageGives)
{
    // The table is built anew for this call. The specification is 48 kHz, 240 samples at most per
    // block and two channels.
    EXPECT_EQ (zarvek::test::firstResetThatRemembers (stageCases(), StageSpec { 48000.0, passLength, 2 }, 60), "");
}

/** The processor's reset walks the chain and the bypass fader: after it the BUS
    plays as freshly prepared. The transformer model keeps its own memory, so
    "iron" is 0 here, where the model is not heard. */
TEST (BusStageProtocol, ProcessorResetGivesWhatAFreshlyPreparedProcessorGives)
{
    // Handed to the helper as a function, so the same settings can be applied to any processor the
    // helper creates.
    const auto configure = [] (zarvek::VuzizaDorAudioProcessor& processor)
    {
        // The first entry fixes the pair type, and the braced entries after it convert to it. The
        // values are plain parameter values, such as -2 for "output", not positions from 0 to 1.
        for (const auto& [id, value] : { std::pair { "iron", 0.0f }, { "drive", 85.0f }, { "load", 70.0f }, { "glue", 90.0f },
                                         { "character", 2.0f }, { "breathe", 2.0f }, { "sweetamount", 150.0f }, { "output", -2.0f } })
            zarvek::test::setPlain (processor.parameters, id, value);
    };
    // The processor type is a template argument, so the helper can create its own instances. The
    // expected -1 cannot be the index of a pass.
    EXPECT_EQ (zarvek::test::firstPassAfterResetThatDiffers<zarvek::VuzizaDorAudioProcessor> (configure, 48000.0, passLength, 80), -1);
}

/** Hosts may reset a processor they have not prepared yet. */
TEST (BusStageProtocol, ResetBeforeThePreparationIsHarmless)
{
    // No configure function is passed here, unlike in the test above: this case is about the order
    // of calls, not about settings.
    const auto block = zarvek::test::firstPassAfterResetBeforePreparation<zarvek::VuzizaDorAudioProcessor> (48000.0, passLength);
    EXPECT_EQ (block.getSample (0, 0), 0.0f) << "the chain's latency leads with silence";
}
} // namespace
