/*
 * Checks that a reset wipes the memory of the audio stages, first stage by stage and then for the
 * whole processor. A table pairs a set-up step with a step that works on one pass, and the harness
 * compares a stage that has been reset after noise with one that was only prepared. Results that
 * are not audio, such as a peak, a ramp's end or an index, go through showValue so that they count
 * in the comparison too. The processor tests do the same with a full parameter state, and also
 * cover a reset that comes before any preparation.
 */
#include "plugins/DadereRur/engine/dsp/alive/AliveSag.h"
#include "plugins/DadereRur/engine/dsp/alive/AliveWidth.h"
#include "plugins/shared/dsp/BypassFader.h"
#include "plugins/DadereRur/engine/dsp/levels/ChainInput.h"
#include "plugins/DadereRur/engine/dsp/filters/CharacterEqualiser.h"
#include "plugins/DadereRur/engine/dsp/voices/CharacterSwitch.h"
#include "plugins/DadereRur/engine/dsp/voices/CharacterVoice.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/dsp/levels/DryWetStage.h"
#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "plugins/DadereRur/engine/dsp/levels/InputGainStage.h"
#include "plugins/DadereRur/engine/dsp/kernels/KernelPath.h"
#include "plugins/DadereRur/engine/dsp/filters/LowCutFilter.h"
#include "plugins/DadereRur/engine/dsp/model/ModelPath.h"
#include "plugins/DadereRur/engine/dsp/levels/OutputGainStage.h"
#include "plugins/DadereRur/engine/dsp/pass/ChainControls.h"
#include "plugins/DadereRur/engine/dsp/levels/PreDriveStage.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StageDriver.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace zarvek::pre;
using zarvek::BypassFader;
using zarvek::StageSpec;

using zarvek::test::drive;
using zarvek::test::Driven;
using zarvek::test::nothingToSetUp;
using zarvek::test::showValue;
using zarvek::test::StageCase;

// At 48 kHz this is 5.3 ms, so a 10 ms fade (480 samples) cannot finish within one pass and has to
// carry its position into the next.
constexpr int passLength = 256;
/** Latency of the chain the stages line up with: the chain's at 48 kHz with a model of 40 samples. */
constexpr float latency = 61.0f;
/** The output gain's gain match, which never measures here. */
GainMatch noGainMatch;

/** The alive engine and its passes: one stage to the chain. */
struct AliveStages
{
    // The sag receives this engine by reference with every pass instead of owning it, so the two
    // are only meaningful as a pair that is prepared and reset together.
    AliveEngine engine;
    AliveSag sag;

    // The same prepare and reset calls as the single stages have let the harness drive the pair
    // like one of them.
    void prepare (const StageSpec& spec)
    {
        engine.prepare (spec);
        sag.prepare (spec);
    }

    // Both parts need the reset: leaving out either would let envelopes or gains from the noise
    // shape the next pass.
    void reset() noexcept
    {
        engine.reset();
        sag.reset();
    }
};

// Builds the rows. Where set-up and pass use different values, as with -3 dB and then 6 dB for the
// input gain, the stage has a change to work through, so a position left over from earlier passes
// can show. With equal values a forgotten ramp could go unnoticed.
std::vector<StageCase> stageCases()
{
    return {
        { "input gain", drive<InputGainStage> ([] (InputGainStage& s) { s.setTargetDb (-3.0f); },
                                               [] (InputGainStage& s, auto& pass)
                                               {
                                                   // Made anew and unprepared on each pass, so it can
                                                   // carry nothing from one pass to the next and the
                                                   // row tests the input gain's memory alone.
                                                   PreDriveStage unused;
                                                   s.setTargetDb (6.0f);
                                                   s.process (pass, 2, unused, false);
                                               }) },
        { "pre-drive", drive<PreDriveStage> (nothingToSetUp<PreDriveStage>,
                                             [] (PreDriveStage& s, auto& pass)
                                             {
                                                 // The result decides whether there is gain to apply;
                                                 // nextGain and the compensation are used only after
                                                 // a true.
                                                 if (s.setTargetDb (9.0f, pass.getNumSamples()))
                                                 {
                                                     // Only channel 0 gets the drive, while the
                                                     // compensation below covers both channels. Channel 0
                                                     // therefore shows drive and compensation together,
                                                     // and channel 1 the compensation by itself.
                                                     for (int i = 0; i < pass.getNumSamples(); ++i)
                                                         pass.setSample (0, i, pass.getSample (0, i) * s.nextGain (i));
                                                     s.applyCompensation (pass, 2);
                                                 }
                                             }) },
        { "chain input", drive<ChainInput> (nothingToSetUp<ChainInput>,
                                            [] (ChainInput& s, auto& pass)
                                            {
                                                BlockContext block;
                                                // The pre-drive reaches this stage through the
                                                // block's context and not through a setter, so the
                                                // same 9 dB have to be given again with each pass.
                                                block.tonePreDriveDb = 9.0f;
                                                const PassContext context { block, 2, CharacterId::discrete12, std::nullopt, {}, pass };
                                                PassFindings findings;
                                                s.process (pass, context, findings);
                                                // Has to follow process, which puts the drive on;
                                                // the pass then holds what remains after both steps.
                                                s.takePreDriveOff (pass, 2);
                                                // The input peak is a finding beside the audio, so a
                                                // peak remembered from the noise would otherwise
                                                // stay unseen.
                                                showValue (pass, findings.input.peak);
                                            }) },
        { "chain controls", drive<ChainControls> ([] (ChainControls& s) { s.setTargets (10.0f, 50.0f, 0.5f, 18.0f); },
                                                  [] (ChainControls& s, auto& pass)
                                                  {
                                                      s.setTargets (0.0f, 150.0f, 1.0f, 24.0f);
                                                      // These controls produce no audio, only the courses
                                                      // of their values. Advancing by 64 samples, a
                                                      // quarter of the pass, and adding up the four end
                                                      // values lets one number stand for all of them.
                                                      const auto courses = s.advance (64);
                                                      showValue (pass, courses.headroomUsed.end + courses.texture.end + courses.mix.end
                                                                           + courses.inputHeat.end);
                                                  }) },
        { "alive engine and sag", drive<AliveStages> (nothingToSetUp<AliveStages>,
                                                      [] (AliveStages& s, auto& pass)
                                                      {
                                                          // The amount starts at 1 and moves by 1.0 per 50 ms,
                                                          // so reaching 3 takes 100 ms: 4800 samples, or
                                                          // nearly 19 passes. An amount that survived the
                                                          // reset would show during that time.
                                                          s.engine.setTarget (3.0f);
                                                          // The post gain belongs to the sag applied just
                                                          // before, so it runs only when process reports that
                                                          // the sag worked on this pass.
                                                          if (s.sag.process (s.engine, pass, 2, true, { zarvek::PieceRamp::steady (0.0f), { 0.5f, 1.0f } }))
                                                              s.sag.applyPostGain (pass, 2);
                                                          // The telemetry level is inner state of the engine,
                                                          // which the audio alone need not reveal.
                                                          showValue (pass, static_cast<float> (s.engine.getTelemetryLevel()));
                                                      }) },
        { "alive width", drive<AliveWidth> (nothingToSetUp<AliveWidth>,
                                            [] (AliveWidth& s, auto& pass)
                                            {
                                                s.configure (4.0f, true, CharacterId::transformer);
                                                // Works in place on a left and a right pointer, so
                                                // this row depends on passes with two channels.
                                                s.process (pass.getWritePointer (0), pass.getWritePointer (1), pass.getNumSamples());
                                            }) },
        { "character equaliser", drive<CharacterEqualiser> (nothingToSetUp<CharacterEqualiser>, [] (CharacterEqualiser& s, auto& pass)
                                                            { s.apply (pass, 2, CharacterId::console4K); }) },
        { "kernel path", drive<KernelPath> (nothingToSetUp<KernelPath>,
                                            [] (KernelPath& s, auto& pass)
                                            {
                                                // Has to come before process, because the loop below
                                                // reads the side buffer that the pass is meant to
                                                // fill.
                                                s.useSide (true);
                                                s.process (pass, 2, CharacterId::graphiteRack,
                                                           { makeKernelValues (CharacterId::graphiteRack, 0.5f, 0.0f, 60.0f),
                                                             makeKernelValues (CharacterId::graphiteRack, 1.0f, 0.1f, 100.0f) });
                                                // The side signal lives in a buffer of the stage's
                                                // own; adding it to the pass brings its leftovers
                                                // into the comparison as well.
                                                for (int c = 0; c < 2; ++c)
                                                    pass.addFrom (c, 0, s.getSideBuffer(), c, 0, pass.getNumSamples());
                                            }) },
        { "256-tap FIR", drive<Fir256> (nothingToSetUp<Fir256>, [] (Fir256& s, auto& pass) { s.process (pass); }) },
        { "model path", drive<ModelPath> ([] (ModelPath& s) { s.setModelReady (true); },
                                          [] (ModelPath& s, auto& pass)
                                          {
                                              Fir256 unusedByPureOne; // "P1" lines its model up by a plain delay
                                              // The three steps keep this order: decide settles
                                              // whether the model is needed, driveInput prepares
                                              // its input, and blend mixes the result into the
                                              // pass. No model is handed over here, so the row
                                              // covers the memory of the path itself.
                                              s.decide (true, false, pass, 2);
                                              const CharacterPush push { { 0.2f, 0.5f }, zarvek::PieceRamp::steady (0.0f) };
                                              s.driveInput (CharacterId::pureOne, push.headroomUsed, { 80.0f, 100.0f });
                                              juce::AudioBuffer<float> side (2, pass.getNumSamples());
                                              // A new AudioBuffer holds undefined samples. Without
                                              // the clear, two runs could differ for reasons that
                                              // have nothing to do with a reset.
                                              side.clear();
                                              s.blend (pass, side, false, CharacterId::pureOne, push, unusedByPureOne);
                                          }) },
        { "dry/wet mix", drive<DryWetStage> (nothingToSetUp<DryWetStage>,
                                             [] (DryWetStage& s, auto& pass)
                                             {
                                                 // The dry signal has to be stored before the pass is
                                                 // changed, or the mix would blend the wet signal
                                                 // with itself.
                                                 s.pushDry (pass, 2);
                                                 // Stands for the wet processing: half the level with
                                                 // inverted sign keeps wet and dry apart, so a wrong
                                                 // mix or stale dry samples alter the result.
                                                 pass.applyGain (-0.5f);
                                                 s.mixWet (pass, 2, { 0.3f, 0.8f });
                                             }) },
        { "character switch", drive<CharacterSwitch> ([] (CharacterSwitch& s) { s.select (2); },
                                                      [] (CharacterSwitch& s, auto& pass)
                                                      {
                                                          // "GR" heard from the first pass, then a change to "25"
                                                          // warming up and fading in.
                                                          s.request (s.hasStarted() ? 5 : 2);
                                                          juce::AudioBuffer<float> incoming (2, pass.getNumSamples());
                                                          // With silence as the new character, the crossfade
                                                          // appears in the pass as the old signal fading away.
                                                          incoming.clear();
                                                          s.crossfade (pass, incoming, 2);
                                                          // Packs both indices into one number, which works
                                                          // because they stay below ten: 2 heard with 5 coming
                                                          // in gives 25.
                                                          showValue (pass, static_cast<float> (s.getCurrentIndex() * 10 + s.getIncomingIndex()));
                                                      }) },
        { "character voice", drive<CharacterVoice> ([] (CharacterVoice& s) { s.select (CharacterId::console4K); },
                                                    [] (CharacterVoice& s, auto& pass)
                                                    {
                                                        // Holds no loaded models, so the voice plays without
                                                        // one and no neural memory can enter the comparison.
                                                        CharacterModels withoutModels;
                                                        VoiceSettings settings;
                                                        // Each pair runs from a start value to a different
                                                        // end value, which makes the voice move its settings
                                                        // within the pass.
                                                        settings.push = { { 0.2f, 0.5f }, { 0.0f, 0.1f } };
                                                        settings.texture = { 90.0f, 100.0f };
                                                        s.process (pass, 2, withoutModels, settings);
                                                    }) },
        { "low cut", drive<LowCutFilter> ([] (LowCutFilter& s) { s.setParameters (true, 80.0f, 0); },
                                          [] (LowCutFilter& s, auto& pass)
                                          {
                                              // Changes the frequency and the last setting against
                                              // the set-up, so the filter meets new parameters
                                              // while it already has a configuration.
                                              s.setParameters (true, 300.0f, 1);
                                              s.process (pass);
                                          }) },
        { "output gain", drive<OutputGainStage> ([] (OutputGainStage& s) { s.setTargetDb (-6.0f); },
                                                 [] (OutputGainStage& s, auto& pass)
                                                 {
                                                     // Moves 9 dB away from the set-up value. The gain
                                                     // match comes in through std::ref, so every instance
                                                     // of the stage shares the one global object; that is
                                                     // harmless to the comparison as long as nothing
                                                     // measures into it.
                                                     s.setTargetDb (3.0f);
                                                     s.process (pass, 2);
                                                 },
                                                 std::ref (noGainMatch)) },
        { "bypass fader", drive<BypassFader> ([] (BypassFader& s) { s.setWet (true); },
                                              [] (BypassFader& s, auto& pass)
                                              {
                                                  // Doubling the signal separates wet from dry, so the
                                                  // position of the fade can be read from the level: 2
                                                  // when fully wet, 1 when dry, 1.5 halfway.
                                                  s.process (
                                                      pass, false, [] (auto& chain) { chain.applyGain (2.0f); }, [] (auto&, auto&, int) {});
                                              }) },
    };
}

/** Each stage, reset after loud noise, gives what a freshly prepared stage
    gives, bit for bit: nothing of the noise is left in it. */
TEST (StageProtocol, ResetGivesWhatAFreshlyPreparedStageGives)
{
    // The spec's last value gives the stages the chain latency to line up with. The outcome is
    // text, so a failure can say which row remembers.
    EXPECT_EQ (zarvek::test::firstResetThatRemembers (stageCases(), StageSpec { 48000.0, passLength, 2, latency }, 40), "");
}

/** The processor's reset walks the chain and the bypass fader: after it the
    PRE plays as freshly prepared. The neural model keeps its own memory, so
    this runs at quality ECO, where no model plays. */
TEST (StageProtocol, ProcessorResetGivesWhatAFreshlyPreparedProcessorGives)
{
    // Applied to both processors, so that they differ only in their past. Low cut, alive and a mix
    // of 70 bring filter, envelopes and the dry path into play together.
    const auto configure = [] (zarvek::DadereRurAudioProcessor& processor)
    {
        // Only the first entry spells out std::pair: the list's element type is deduced from it,
        // and the plain braces after it are converted to that type.
        for (const auto& [id, value] : { std::pair { "eco", 1.0f }, { "model", 6.0f }, { "headroom", 3.0f }, { "alive", 1.0f },
                                         { "lowcutenabled", 1.0f }, { "mix", 70.0f } })
            zarvek::test::setPlain (processor.parameters, id, value);
    };
    // The result is the index of the first pass that differs, with -1 for none.
    EXPECT_EQ (zarvek::test::firstPassAfterResetThatDiffers<zarvek::DadereRurAudioProcessor> (configure, 48000.0, passLength, 60), -1);
}

/** Hosts may reset a processor they have not prepared yet. */
TEST (StageProtocol, ResetBeforeThePreparationIsHarmless)
{
    // The reset here meets stages that no prepare has given a rate or a size yet. The test asks
    // for a finite peak in both channels, not for particular samples.
    const auto block = zarvek::test::firstPassAfterResetBeforePreparation<zarvek::DadereRurAudioProcessor> (48000.0, passLength);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (std::isfinite (block.getMagnitude (c, 0, passLength)));
}
} // namespace
