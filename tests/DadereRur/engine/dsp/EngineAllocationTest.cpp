/*
 * Runs the engine's stages in one sequence over 40 blocks while settings change, and requires that
 * no heap allocation happens. All preparation comes before the counter starts, so only the
 * processing calls are measured. Stages share the pass buffer, and some return a flag that decides
 * whether a later step in the same block has to run.
 */
#include "plugins/DadereRur/engine/dsp/alive/AliveSag.h"
#include "plugins/DadereRur/engine/dsp/alive/AliveWidth.h"
#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "plugins/DadereRur/engine/dsp/levels/InputGainStage.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"
#include "plugins/DadereRur/engine/dsp/levels/GainMatch.h"
#include "plugins/DadereRur/engine/dsp/filters/LowCutFilter.h"
#include "plugins/DadereRur/engine/dsp/levels/OutputGainStage.h"
#include "plugins/DadereRur/engine/dsp/pass/ChainControls.h"
#include "tools/allocation/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>


namespace
{
using namespace zarvek::pre;
using zarvek::allocation::ScopedCount;

/** Every stage, once prepared, processes full and partial blocks without
    touching the heap. */
TEST (EngineStages, ProcessWithoutAllocating)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr float latency = 1234.5f;

    const int stages = oversamplingStagesFor (rate);
    auto oversampler = makeKernelOversampler (2, stages, blockSize);
    Fir256 fir;
    // The filter and the oversampler get the same stage count, 3 at this rate.
    fir.design (2, blockSize, stages);
    LowCutFilter lowCut;
    lowCut.prepare ({ rate, 512, 2 });
    AliveEngine alive;
    alive.prepare ({ rate, 512, 2 });
    AliveSag sag;
    sag.prepare ({ rate, blockSize, 2, latency });
    AliveWidth width;
    width.prepare ({ rate });
    PreDriveStage preDrive;
    preDrive.prepare ({ rate, blockSize, 1, latency });
    InputGainStage input;
    input.setTargetDb (0.0f);
    input.prepare ({ rate });
    GainMatch gainMatch;
    // Shares gainMatch with the scan and evaluation below, and is declared after it so that it is
    // destroyed first.
    OutputGainStage output (gainMatch);
    output.setTargetDb (0.0f);
    output.prepare ({});
    ChainControls controls;
    controls.setTargets (20.4f, 100.0f, 1.0f);
    controls.prepare ({ rate });
    std::atomic<int> results { 0 };
    std::atomic<bool> succeeded { false };
    juce::AudioBuffer<float> host (2, blockSize), dry;
    // Sized the way the chain sizes its buffers: JUCE's constructor books a few
    // bytes less than setSize asks for the same size, so growing back to the
    // full block after a short one would reallocate.
    dry.setSize (2, blockSize);

    // Everything from here to the final check counts, including the test's own helpers, so the
    // loop may only use memory that already exists.
    ScopedCount count;
    for (int block = 0; block < 40; ++block)
    {
        // Every third block is full; the others have 101 to 138 samples, within the prepared size.
        const int length = block % 3 == 0 ? blockSize : 100 + block;
        // Wraps the memory of host, so building it in each block allocates no samples.
        juce::AudioBuffer<float> pass (host.getArrayOfWritePointers(), 2, length);
        zarvek::test::fillSine (pass, 220.0, rate, 0.5f, block * blockSize);
        // The flag keeps the existing memory when the length changes. The copy is made before
        // processing, as the scan needs the untouched signal.
        dry.makeCopyOf (pass, true);

        // The settings change at different blocks, such as 15, 20, 25 and 30, so ramps and
        // switched-off stages are met in several combinations.
        input.setTargetDb (block < 20 ? 6.0f : 0.0f);
        controls.setTargets (10.0f, 120.0f, 0.5f);
        controls.advance (length);
        // The result is used twice: by the input stage now, and after the oversampling to decide
        // on the compensation.
        const bool driving = preDrive.setTargetDb (block < 20 ? 12.0f : 0.0f, length);
        input.process (pass, 2, preDrive, driving);
        alive.setCharacter (characterAt (block % numCharacters));
        const bool sagRan = sag.process (alive, pass, 2, block < 30, 1.5);
        gainMatch.setSwitch (block > 2);

        juce::dsp::AudioBlock<float> audio (pass);
        // The returned block lies in the oversampler's own buffer, so scaling it changes what
        // processSamplesDown reads. That call writes the result back into pass.
        auto up = oversampler->processSamplesUp (audio);
        up.multiplyBy (0.9f);
        oversampler->processSamplesDown (audio);
        fir.process (pass);

        // The post gain belongs to this block's sag, so it is skipped when the sag did not run.
        if (sagRan)
            sag.applyPostGain (pass, 2);
        if (driving)
            preDrive.applyCompensation (pass, 2);
        width.configure (4.0f, block < 30, characterAt (block % numCharacters));
        width.process (pass.getWritePointer (0), pass.getWritePointer (1), length);
        // On for seven blocks out of ten, with the last argument going from 0 to 3 over the run.
        lowCut.setParameters (block % 10 < 7, block < 15 ? 80.0f : 300.0f, block / 12);
        lowCut.process (pass);
        output.setTargetDb (block < 25 ? -3.0f : 2.0f);
        output.process (pass, 2);
        scanPassOutput (pass, dry, 2, gainMatch);
        // Comes after the scan, which has taken in this block's output and dry signal.
        gainMatch.evaluate (rate, 0.0f, results, succeeded);
    }
    EXPECT_EQ (count.count(), 0);
}
} // namespace
