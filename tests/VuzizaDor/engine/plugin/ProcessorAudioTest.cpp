#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/Signals.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void set (zarvek::VuzizaDorAudioProcessor& processor, const char* id, float plain) { zarvek::test::setPlain (processor.parameters, id, plain); }

/** Every stage at rest: drive, load, iron and glue at 0, sweet off, output 0 dB. */
void setNull (zarvek::VuzizaDorAudioProcessor& processor)
{
    for (const char* id : { "drive", "load", "iron", "glue", "output", "sweet" })
        set (processor, id, 0.0f);
}

juce::AudioBuffer<float> noise (int samples, unsigned seed = 21, float level = 0.5f) { return zarvek::test::stereoNoise (samples, seed, level); }

/** The processor over a whole signal in host blocks; returns the output. */
juce::AudioBuffer<float> render (zarvek::VuzizaDorAudioProcessor& processor, const juce::AudioBuffer<float>& input, int hostBlock, bool bypassed = false)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += hostBlock)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, std::min (hostBlock, output.getNumSamples() - start));
        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }
    return output;
}

void expectDelayedCopy (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency, int from = 0)
{
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), i >= latency ? input.getSample (c, i - latency) : 0.0f) << "channel " << c << " sample " << i;
}

struct LatencyCase
{
    double rate;
    int latency;
};

/** The latency is the model bank's (its longest slot's resampler priming) plus
    the impulse response's lead-in plus the 4x path's 61 samples:
    44.1 kHz: 80 (48 kHz model) + 65 + 61 = 206; 48 kHz: 53 (96 kHz model) + 64
    + 61 = 178; 96 kHz: 105 (48 kHz model) + 0 + 61 = 166; 768 kHz: 833
    (48 kHz model) + 192 + 61 = 1,086, also for rates above 768 kHz, which are
    taken as 768 kHz. */
TEST (BusAudio, ReportsTheSumOfItsStagesLatencies)
{
    const LatencyCase cases[] = { { 44100.0, 206 }, { 48000.0, 178 }, { 96000.0, 166 }, { 768000.0, 1086 }, { 1000000.0, 1086 } };
    for (const auto& c : cases)
    {
        zarvek::VuzizaDorAudioProcessor processor;
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
        EXPECT_TRUE (processor.getPreparation().modelReady) << c.rate;
        EXPECT_TRUE (processor.getPreparation().impulseLoaded) << c.rate;
    }
}

/** With every stage at rest the BUS is the input delayed by exactly its
    latency, bit for bit, whatever the rate (at 768 kHz the delays are longer
    than the usual 1,024 samples) and however the host cuts its blocks. */
TEST (BusAudio, AtRestTheOutputIsTheInputDelayedByTheLatency)
{
    struct Case { double rate; int preparedBlock, hostBlock; };
    const Case cases[] = { { 44100.0, 256, 1000 }, { 48000.0, 512, 512 }, { 96000.0, 128, 77 }, { 768000.0, 512, 512 }, { 8000.0, 64, 64 } };
    for (const auto& c : cases)
    {
        zarvek::VuzizaDorAudioProcessor processor;
        setNull (processor);
        processor.prepareToPlay (c.rate, c.preparedBlock);
        const int latency = processor.getLatencySamples();
        ASSERT_GT (latency, 125) << c.rate; // at least the lead-in and the 4x path

        const auto input = noise (latency + 6000);
        expectDelayedCopy (input, render (processor, input, c.hostBlock), latency);
    }
}

/** Host bypass fades over 20 ms to the input delayed by the latency, bit for
    bit; the meters then show the input and the delayed input (their peaks over
    the last 35 to 70 ms: at least the last block's, at most those of the
    blocks that reach that far back), with no glue reduction and no linked PRE. */
TEST (BusAudio, HostBypassSettlesOnTheDelayedInput)
{
    zarvek::VuzizaDorAudioProcessor processor;
    set (processor, "drive", 80.0f);
    processor.prepareToPlay (48000.0, 256);
    const auto input = noise (80 * 256);
    const auto output = render (processor, input, 256, true);
    expectDelayedCopy (input, output, 178, 960);

    EXPECT_EQ (processor.glueReductionDb.load(), 0.0f);
    EXPECT_EQ (processor.linkedPreCount.load(), 0);
    const int last = input.getNumSamples() - 256;
    constexpr int windowsBack = 14 * 256; // 70 ms and a block, in blocks
    const int furthest = input.getNumSamples() - windowsBack;
    EXPECT_GE (processor.inputPeak[0].load(), input.getMagnitude (0, last, 256));
    EXPECT_LE (processor.inputPeak[0].load(), input.getMagnitude (0, furthest, windowsBack));
    EXPECT_GE (processor.outputPeak[1].load(), output.getMagnitude (1, last, 256));
    EXPECT_LE (processor.outputPeak[1].load(), output.getMagnitude (1, furthest, windowsBack));
}

/** NaN and infinite samples become 0 before any stage sees them: the output is
    finite and, from the start, exactly what the same input with zeros there gives. */
TEST (BusAudio, NonFiniteInputIsSilenceAndPoisonsNothing)
{
    auto poisoned = noise (48000);
    auto zeroed = poisoned;
    const float wild[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() };
    for (int i = 0; i < 300; ++i)
    {
        const int at = 2000 + i * 37;
        poisoned.setSample (i % 2, at, wild[i % 3]);
        zeroed.setSample (i % 2, at, 0.0f);
    }

    zarvek::VuzizaDorAudioProcessor a, b;
    a.prepareToPlay (48000.0, 512);
    b.prepareToPlay (48000.0, 512);
    const auto fromPoisoned = render (a, poisoned, 512);
    const auto fromZeroed = render (b, zeroed, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fromPoisoned.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (fromPoisoned.getSample (c, i))) << i;
            ASSERT_EQ (fromPoisoned.getSample (c, i), fromZeroed.getSample (c, i)) << i;
        }
    EXPECT_TRUE (std::isfinite (a.loudnessIntegrated.load()));
    EXPECT_GT (a.outputRmsDb.load(), -30.0f);
}

/** The lowest and highest rates prepare the whole chain and play it. */
TEST (BusAudio, PlaysAtTheLowestAndTheHighestRate)
{
    for (const double rate : { 8000.0, 768000.0 })
    {
        zarvek::VuzizaDorAudioProcessor processor;
        set (processor, "drive", 100.0f);
        set (processor, "breathe", 2.0f);
        processor.prepareToPlay (rate, 512);
        ASSERT_TRUE (processor.getPreparation().modelReady) << processor.getPreparation().modelError;
        EXPECT_TRUE (processor.getPreparation().impulseLoaded);

        juce::AudioBuffer<float> input (2, static_cast<int> (rate / 2));
        zarvek::test::fillSine (input, rate / 80.0, rate, 0.3f);
        const auto output = render (processor, input, 512);
        const int from = output.getNumSamples() / 2;
        const double level = zarvek::test::toDb (zarvek::test::rms (output.getReadPointer (0, from), output.getNumSamples() - from));
        EXPECT_GT (level, -20.0) << rate;
        EXPECT_LT (level, 0.0) << rate;
    }
}

/** The output meters through the whole processor at rest: an in-phase sine is
    correlated 1, with no side energy and centred, its crest 3.01 dB (peak over
    RMS); a sine on the left alone is hard left, uncorrelated, with side energy
    equal to mid, and its crest 6.02 dB (the RMS is taken over both channels). */
TEST (BusAudio, StereoMetersReadThePicture)
{
    struct Case { const char* what; float left, right; float correlation, widthDb, balanceDb, crestDb; };
    const Case cases[] = { { "in phase", 0.9f, 0.9f, 1.0f, -60.0f, 0.0f, 3.01f }, { "left only", 0.9f, 0.0f, 0.0f, 0.0f, 24.0f, 6.02f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zarvek::VuzizaDorAudioProcessor processor;
        setNull (processor);
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> input (2, 3 * 48000);
        zarvek::test::fillSine (input, 997.0, 48000.0, 1.0f);
        input.applyGain (0, 0, input.getNumSamples(), c.left);
        input.applyGain (1, 0, input.getNumSamples(), c.right);
        render (processor, input, 512);

        EXPECT_NEAR (processor.correlation.load(), c.correlation, 1.0e-4f);
        EXPECT_NEAR (processor.stereoWidthDb.load(), c.widthDb, 1.0e-4f);
        EXPECT_NEAR (processor.balanceDb.load(), c.balanceDb, 1.0e-4f);
        EXPECT_NEAR (processor.crestDb.load(), c.crestDb, 0.02f);
        EXPECT_NEAR (processor.maxPeakDb.load(), 20.0f * std::log10 (0.9f), 0.01f);
        EXPECT_NEAR (processor.inputPeak[0].load(), 0.9f, 1.0e-3f);
        EXPECT_NEAR (processor.outputRms[0].load(), 0.9f / std::sqrt (2.0f), 1.0e-3f);
        EXPECT_NEAR (processor.inputRms[1].load(), c.right / std::sqrt (2.0f), 1.0e-3f);
    }
}

/** Gain match on a steady tone with the stages at rest and "output" at +6 dB:
    the output is 6.02 dB above the lined-up input, the correction -6.02 dB,
    and the next timer tick sets "output" to 0.0 dB and switches the match off. */
TEST (BusAudio, GainMatchOnASteadyToneCorrectsTheOutput)
{
    zarvek::VuzizaDorAudioProcessor processor;
    setNull (processor);
    set (processor, "output", 6.0f);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> tone (2, 48000);
    zarvek::test::fillSine (tone, 440.0, 48000.0, 0.2f);
    render (processor, tone, 512);
    set (processor, "gainmatch", 1.0f);
    const int before = processor.gainMatchCount.load();
    render (processor, tone, 512);
    EXPECT_EQ (processor.gainMatchCount.load(), before + 1);
    EXPECT_TRUE (processor.gainMatchSucceeded.load());

    processor.timerCallback();
    EXPECT_NEAR (zarvek::test::plain (processor.parameters, "output"), 0.0f, 1.0e-6f);
    EXPECT_EQ (zarvek::test::plain (processor.parameters, "gainmatch"), 0.0f);
}

/** Four seconds of silence after switching the match on: it fails, "output" stays. */
TEST (BusAudio, GainMatchOnSilenceFailsAndLeavesTheOutput)
{
    zarvek::VuzizaDorAudioProcessor processor;
    set (processor, "output", -3.0f);
    set (processor, "gainmatch", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 4 * 48000 + 512);
    silence.clear();
    render (processor, silence, 512);
    EXPECT_EQ (processor.gainMatchCount.load(), 1);
    EXPECT_FALSE (processor.gainMatchSucceeded.load());

    processor.timerCallback();
    EXPECT_NEAR (zarvek::test::plain (processor.parameters, "output"), -3.0f, 1.0e-6f);
    EXPECT_EQ (zarvek::test::plain (processor.parameters, "gainmatch"), 0.0f);
}

/** The default settings colour the bus: louder and still finite, every meter in its range. */
TEST (BusAudio, DefaultSettingsGlueAndMeter)
{
    zarvek::VuzizaDorAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const auto output = render (processor, noise (44100, 4, 0.3f), 441);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
    EXPECT_GT (processor.glueReductionDb.load(), 0.0f);
    EXPECT_GE (processor.crestDb.load(), 0.0f);
    EXPECT_LE (processor.crestDb.load(), 60.0f);
    EXPECT_GT (processor.loudnessMomentary.load(), -30.0f);
    EXPECT_LE (processor.outputPeak[0].load(), 1.0f);
}
} // namespace
