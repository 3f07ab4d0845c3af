// Real-time factor of the PRE's filtering and gain stages on their own, at
// 48 kHz, stereo, blocks of 512: audio seconds processed per CPU second on one
// thread. Everything around the neural model must stay cheap beside it.

#include "Playback.h"
#include "plugins/DadereRur/engine/dsp/alive/AliveSag.h"
#include "plugins/DadereRur/engine/dsp/alive/AliveWidth.h"
#include "plugins/DadereRur/engine/dsp/kernels/CharacterKernels.h"
#include "plugins/DadereRur/engine/dsp/oversampling/Fir256.h"
#include "plugins/DadereRur/engine/dsp/levels/InputGainStage.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"
#include "plugins/DadereRur/engine/dsp/levels/GainMatch.h"
#include "plugins/DadereRur/engine/dsp/filters/LowCutFilter.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <algorithm>

namespace
{
using namespace zarvek::pre;

using namespace zarvek::bench;

/** Times each block on its own and reports the median block: a machine shared
    with other work slows some blocks, rarely the middle one. */
void report (const char* stage, const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    // The fixed seed gives every stage the same noise, in the range -0.5 to just under 0.5, so the
    // figures of two stages or two runs compare on equal input.
    juce::Random random (1);
    juce::AudioBuffer<float> source (channels, blockSize), block (channels, blockSize);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, random.nextFloat() - 0.5f);

    // The cast drops the part block: 10 s * 48000 / 512 = 937.5 gives 937 blocks.
    const int blocks = static_cast<int> (audioSeconds * rate / blockSize);
    std::vector<double> seconds;
    seconds.reserve (static_cast<size_t> (blocks));
    for (int b = 0; b < blocks; ++b)
    {
        // The stages work in place, so each block starts again from the noise; without the copy a
        // stage would be fed its own output and the level could drift from block to block. It
        // comes before the clock starts, so it is not timed.
        block.makeCopyOf (source, true);
        const auto start = std::chrono::steady_clock::now();
        process (block);
        seconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    // Only the element at the middle index has to be in its sorted place, here 468 of 937, so a
    // partial sort is enough. It reorders the times, which are not needed in sequence afterwards.
    std::nth_element (seconds.begin(), seconds.begin() + blocks / 2, seconds.end());
    const double blockSeconds = seconds[static_cast<size_t> (blocks / 2)];
    // A block lasts 512 / 48000 = 10.67 ms. If the median took 0.1 ms, this prints about 107x real
    // time and 195 ns per sample, where a sample is one frame with both channels.
    std::printf ("%-34s %10.0fx real time %8.2f ns/sample\n", stage, blockSize / rate / blockSeconds, blockSeconds * 1.0e9 / blockSize);
}
} // namespace

// The stage objects live here and the lambdas hold them by reference, which works because each
// report call runs all its blocks before it returns. A stage's state therefore carries on from
// block to block within its run.
int main()
{
    // As in the processor's block routine: no denormal arithmetic.
    const juce::ScopedNoDenormals noDenormals;
    std::printf ("PRE stages, %.0f Hz, %d channels, blocks of %d\n", rate, channels, blockSize);

    const int stages = oversamplingStagesFor (rate);
    auto oversampler = makeKernelOversampler (channels, stages, blockSize);
    report ("kernel oversampler 8x up + down", [&] (auto& block)
            {
                juce::dsp::AudioBlock<float> audio (block);
                // Nothing works on the upsampled signal between the two calls, so the figure is
                // the cost of the resampling alone.
                oversampler->processSamplesUp (audio);
                oversampler->processSamplesDown (audio);
            });

    // Each kernel on its own over the 8x block, both channels, with its side part
    // where it has one; at 0 dB headroom, so the saturation stage is in play.
    const int factor = 1 << stages;
    const auto coefficients = KernelCoefficients::forRate (rate * factor);
    // One-pole coefficient for a 7 Hz corner at the oversampled rate, so it must use rate *
    // factor: at 8x, exp(-2 pi * 7 / 384000) is about 0.99989.
    const float dcCoefficient = std::exp (-juce::MathConstants<float>::twoPi * 7.0f / static_cast<float> (rate * factor));
    juce::AudioBuffer<float> oversampled (channels, blockSize * factor), sides (channels, blockSize * factor);
    std::printf ("character kernels on %s\n", characterKernelInstructionSet());
    for (int index = 0; index < numCharacters; ++index)
    {
        const auto character = characterAt (index);
        const bool withSide = characterOf (character).model.usesSide();
        const auto values = KernelCourse::steady (makeKernelValues (character, 1.0f, 0.0f, 100.0f));
        // Zeroed afresh for each character, so none starts from the filter memory of the one
        // before.
        CharacterKernelState states[channels] {};
        const std::string label = std::string ("character kernel \"") + characterOf (character).label + "\" at 8x";
        report (label.c_str(), [&] (auto& block)
                {
                    for (int c = 0; c < channels; ++c)
                    {
                        float* up = oversampled.getWritePointer (c);
                        const float* in = block.getReadPointer (c);
                        // Holds each input sample for a whole group of oversampled ones: with 3
                        // stages, i = 0 to 7 read in[0], and the last, i = 4095, reads in[511].
                        // The fill runs inside the timed call.
                        for (int i = 0; i < oversampled.getNumSamples(); ++i)
                            up[i] = in[i >> stages];
                    }
                    processCharacterKernel (character, coefficients, dcCoefficient, oversampled.getArrayOfWritePointers(),
                                            withSide ? sides.getArrayOfWritePointers() : nullptr, channels, oversampled.getNumSamples(),
                                            states, values);
                });
    }

    Fir256 fir;
    fir.design (channels, blockSize, stages);
    report ("256-tap FIR", [&] (auto& block) { fir.process (block); });

    LowCutFilter lowCut;
    lowCut.prepare ({ rate, 512, channels });
    int pass = 0;
    report ("low cut, gliding 20 <-> 400 Hz", [&] (auto& block)
            {
                // The target flips every 50 blocks, about 0.53 s: passes 1 to 49 ask for 20 Hz, 50
                // to 99 for 400 Hz.
                lowCut.setParameters (true, (++pass / 50) % 2 == 0 ? 20.0f : 400.0f, 1);
                lowCut.process (block);
            });

    AliveEngine engine;
    engine.prepare ({ rate, 512, channels });
    AliveSag sag;
    sag.prepare ({ rate, blockSize, 2, 300.0f });
    report ("alive sag and post-gain", [&] (auto& block)
            {
                // The post-gain runs only on blocks where the sag reports that it is needed.
                if (sag.process (engine, block, channels, true, { zarvek::PieceRamp::steady (0.0f), zarvek::PieceRamp::steady (0.5f) }))
                    sag.applyPostGain (block, channels);
            });

    AliveWidth width;
    width.prepare ({ rate });
    report ("alive width at factor 4", [&] (auto& block)
            {
                width.configure (4.0f, true, CharacterId::discrete12);
                width.process (block.getWritePointer (0), block.getWritePointer (1), block.getNumSamples());
            });

    InputGainStage input;
    PreDriveStage preDrive;
    input.setTargetDb (0.0f);
    input.prepare ({ rate });
    preDrive.prepare ({ rate, blockSize, 1, 300.0f });
    report ("input gain with moving pre-drive", [&] (auto& block)
            {
                // The count runs on from the low cut's 937 blocks, so this starts at pass 938.
                // Only this line advances it, so the next line sees the same phase: 6 dB goes with
                // 12 dB of pre-drive, 0 with 0, changing every 20 blocks.
                input.setTargetDb ((++pass / 20) % 2 == 0 ? 6.0f : 0.0f);
                const bool driving = preDrive.setTargetDb ((pass / 20) % 2 == 0 ? 12.0f : 0.0f, block.getNumSamples());
                input.process (block, channels, preDrive, driving);
                if (driving)
                    preDrive.applyCompensation (block, channels);
            });

    GainMatch gainMatch;
    juce::AudioBuffer<float> dry (channels, blockSize);
    // A new AudioBuffer's samples are not initialised, so the dry signal is set to silence before
    // the scan reads it.
    dry.clear();
    gainMatch.setSwitch (true);
    report ("output scan while matching", [&] (auto& block) { scanPassOutput (block, dry, channels, gainMatch); });
    return 0;
}
