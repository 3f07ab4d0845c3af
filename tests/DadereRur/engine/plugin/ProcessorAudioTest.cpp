/*
 * Plays generated signals through a whole PRE processor and compares the result with the input,
 * with a second processor or with figures worked out beforehand. The fixture sets parameters,
 * prepares the processor and cuts a signal into blocks, as a host does. Latency ties many of the
 * checks together: a test reads it after the prepare and uses it to line the output up with the
 * input. Gain-match results are read from the atomics the audio path leaves behind, without a call
 * to the timer callback that applies them.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"
#include "support/audio/Signals.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/** Drives the processor as a host would: prepare, then blocks of audio. */
class PreAudio : public testing::Test
{
protected:
    // Takes the value in the parameter's own units and converts it to the 0..1 range that hosts
    // send. The id must exist, as the pointer is used unchecked.
    void setPlain (const char* id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void prepare (double rate, int blockSize)
    {
        sampleRate = rate;
        processor.prepareToPlay (rate, blockSize);
    }

    // The fixed seed makes each call with the same arguments return the same signal, with samples
    // within -0.4..0.4. One generator fills the channels in turn, so left and right differ and a
    // mix-up between them would show.
    static juce::AudioBuffer<float> noise (int channels, int samples, int seed = 5)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        juce::Random random (seed);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (random.nextFloat() - 0.5f) * 0.8f);
        return buffer;
    }

    /** Runs the signal through in blocks; bypassed blocks go to processBlockBypassed. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize, bool bypassed = false)
    {
        // Processing happens in place on this copy, so the input stays intact for the comparison
        // afterwards.
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 22050 samples in blocks of 256 end with one of 34.
            const int length = std::min (blockSize, input.getNumSamples() - start);
            // This buffer only refers to the output's memory at the given offset, so the processed
            // samples need no copying back.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
        return output;
    }

    /** Output sample n + latency equals input sample n, bit for bit, from sample `from` on. */
    static void expectDelayedCopy (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency, int from = 0)
    {
        // n counts input samples, hence the shift of `from` by the latency: 960 + latency starts
        // at input sample 960. The last `latency` input samples are left out, because their copies
        // would fall past the end of the output.
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (int n = std::max (0, from - latency); n + latency < input.getNumSamples(); ++n)
            {
                const float in = input.getSample (c, n), out = output.getSample (c, n + latency);
                // Comparing the bytes is stricter than comparing floats: 0.0 and -0.0 count as
                // different here.
                ASSERT_EQ (std::memcmp (&in, &out, sizeof (float)), 0) << "channel " << c << " sample " << n << ": " << in << " vs " << out;
            }
    }

    /** The largest aligned latency of the characters whose models loaded. */
    int longestModelLatency()
    {
        // Stays 0 when no model is ready, so the expected latency is then the oversampler's alone.
        // Call it after prepare: a newly built processor has no model ready.
        int latency = 0;
        for (int preamp = 0; preamp < zarvek::pre::numCharacters; ++preamp)
            if (processor.isPreampModelReady (preamp))
                latency = std::max (latency, processor.getModelBank (preamp)->getAlignedLatency());
        return latency;
    }

    zarvek::DadereRurAudioProcessor processor;
    double sampleRate = 48000.0;
};

TEST_F (PreAudio, ReportsTheModelPlusOversamplerLatency)
{
    // One processor goes through all three rates, so each new prepare has to replace the latency
    // of the one before.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        prepare (rate, 512);
        const auto oversampler = zarvek::pre::makeKernelOversampler (2, zarvek::pre::oversamplingStagesFor (rate), 512);
        // The oversampler's latency may be fractional, so the sum is rounded once, at the end,
        // rather than part by part.
        const auto expected = static_cast<int> (std::lround (oversampler->getLatencyInSamples() + static_cast<float> (longestModelLatency())));
        EXPECT_EQ (processor.getLatencySamples(), expected) << rate;
        EXPECT_GT (processor.getLatencySamples(), 0) << rate;
    }
}

/** Counts the host notifications that carry a latency change. */
struct LatencyWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Other kinds of change arrive through this callback too; they add 0.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { changes += details.latencyChanged ? 1 : 0; }

    int changes = 0;
};

TEST_F (PreAudio, TellsTheHostOnlyWhenTheLatencyChanges)
{
    LatencyWatcher watcher;
    processor.addListener (&watcher);
    // The first prepare takes the latency from 0 to its real value and notifies once. The second,
    // with the same settings, arrives at the same value and must stay silent.
    prepare (48000.0, 512);
    prepare (48000.0, 512);
    EXPECT_EQ (watcher.changes, 1);
    prepare (192000.0, 512); // one stage fewer: a shorter latency
    EXPECT_EQ (watcher.changes, 2);
    // The watcher is a local and dies before the fixture's processor, which must not keep a
    // pointer to it.
    processor.removeListener (&watcher);
}

TEST_F (PreAudio, DryMixAtUnityIsTheDelayedInputBitForBit)
{
    setPlain ("mix", 0.0f);
    setPlain ("input", 9.0f);      // input gain and character only reach the wet path
    setPlain ("model", 7.0f);
    // The parameters are set before the prepare because the comparison starts at the very first
    // input sample; a mix still on its way to 0 would fail it.
    prepare (44100.0, 256);
    const auto input = noise (2, 44100 / 2);
    expectDelayedCopy (input, render (input, 256), processor.getLatencySamples());
}

TEST_F (PreAudio, HostBypassEndsOnTheDelayedInputBitForBit)
{
    // At 48 kHz the 20 ms fade lasts 960 samples, which is two blocks of 480 out of the 25
    // rendered here.
    prepare (48000.0, 480);
    const auto input = noise (2, 48000 / 4);
    const auto output = render (input, 480, true);

    // 20 ms of fade, then the input delayed by exactly the reported latency.
    expectDelayedCopy (input, output, processor.getLatencySamples(), 960 + processor.getLatencySamples());
    // While bypassed, the meters of the wet chain must read exactly 0, but the input meter goes on
    // showing the signal.
    EXPECT_EQ (processor.characterActivityMeter.load(), 0.0f);
    EXPECT_EQ (processor.driveMeter.load(), 0.0f);
    EXPECT_GT (processor.inputPeakMeter.load(), 0.0f);

    // Back to processing: the fade returns to the chain's sound.
    const auto again = render (input, 480);
    EXPECT_GT (again.getMagnitude (0, 0, again.getNumSamples()), 0.0f);
}

TEST_F (PreAudio, NonFiniteInputBecomesSilenceAndDoesNotPoisonLaterBlocks)
{
    prepare (48000.0, 256);
    auto poisoned = noise (2, 256);
    // Every third sample is bad: NaN on the left, infinities on the right. The index alternates
    // between even and odd (0, 3, 6, 9), so the infinities alternate in sign. The samples between
    // them stay ordinary noise.
    for (int i = 0; i < 256; i += 3)
    {
        poisoned.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        poisoned.setSample (1, i, i % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
    }
    auto output = render (poisoned, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << c << " " << i;

    // Another seed gives a fresh signal, one second long, that holds no bad values. Any trouble in
    // it must therefore come from state kept since the poisoned block.
    const auto clean = noise (2, 48000, 9);
    const auto later = render (clean, 256);
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < later.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (later.getSample (c, i)));
        // The level is taken over the second half, leaving the first for the chain to settle.
        // Noise spread evenly over -0.4..0.4 has an RMS of about 0.23, so 0.05 tells sound from
        // silence without fixing the chain's gain.
        EXPECT_GT (later.getRMSLevel (c, 24000, 24000), 0.05f) << c;
    }
}

TEST_F (PreAudio, BlocksLongerThanPreparedRunInPreparedPasses)
{
    // 1000 samples after preparing for 256 run as passes of 256, 256, 256 and 232:
    // the same as a host that sends exactly those blocks.
    const auto input = noise (2, 1000 * 20);
    prepare (48000.0, 256);
    const auto whole = render (input, 1000);

    // The reference must be prepared with the same rate and size, and must keep its state across
    // all 20 blocks, as the results have to match exactly and not just closely.
    zarvek::DadereRurAudioProcessor reference;
    reference.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> expected (input);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
        for (const auto& [offset, length] : { std::pair { 0, 256 }, { 256, 256 }, { 512, 256 }, { 768, 232 } })
        {
            // Block 3 at offset 768, for example, covers samples 3768 to 3999, so the next pass
            // starts at 4000 without a gap.
            juce::AudioBuffer<float> pass (expected.getArrayOfWritePointers(), 2, block * 1000 + offset, length);
            reference.processBlock (pass, midi);
        }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (whole.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
}

TEST_F (PreAudio, GainMatchOnSilenceGivesUpAfterFourSecondsAndLeavesOutput)
{
    prepare (48000.0, 512);
    setPlain ("levelmatch", 1.0f);
    // This is 190976 samples, or 373 blocks of 512, and stops 1024 short of four seconds. The
    // second buffer carries the total to 193024, 1024 past the limit, so the two checks bracket
    // the moment of giving up.
    juce::AudioBuffer<float> silence (2, 48000 * 4 - 1024);
    silence.clear();
    render (silence, 512);
    EXPECT_EQ (processor.matchResultCount.load(), 0);

    juce::AudioBuffer<float> more (2, 2048);
    more.clear();
    render (more, 512);
    EXPECT_EQ (processor.matchResultCount.load(), 1);
    EXPECT_FALSE (processor.matchSucceeded.load());
    // Giving up still counts as finished: done is set so that the one-shot can be switched off,
    // while valid stays false so that no output value is taken over.
    EXPECT_FALSE (processor.gainMatch.pendingOutputValid.load());
    EXPECT_TRUE (processor.gainMatch.pendingMatchDone.load());
    EXPECT_EQ (processor.parameters.getRawParameterValue ("output")->load(), 0.0f);
}

TEST_F (PreAudio, GainMatchOnASteadyToneProposesAnOutputWithinAboutTwoThirdsOfASecond)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // Starting away from 0 dB shows that the proposal is counted from the current output setting.
    setPlain ("output", 6.0f);
    setPlain ("levelmatch", 1.0f);
    prepare (rate, block);

    // About 33600 samples, somewhat more than the measurement needs, so the result is there before
    // the tone ends.
    juce::AudioBuffer<float> tone (2, static_cast<int> (rate * 0.7));
    zarvek::test::fillSine (tone, 220.0, rate, 0.25f);
    const auto output = render (tone, block);

    ASSERT_EQ (processor.matchResultCount.load(), 1);
    EXPECT_TRUE (processor.matchSucceeded.load());
    EXPECT_TRUE (processor.gainMatch.pendingOutputValid.load());

    // The proposal takes back what the processor did to the level over the
    // passes it measured: 0.65 s of signal, in whole passes.
    const int measured = (static_cast<int> (rate * 0.65) + block - 1) / block * block;
    // With these numbers, 31200 samples round up to 61 blocks of 512, so the energy is summed over
    // 31232 samples of both channels.
    double input = 0.0, processed = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < measured; ++i)
        {
            input += static_cast<double> (tone.getSample (c, i)) * tone.getSample (c, i);
            processed += static_cast<double> (output.getSample (c, i)) * output.getSample (c, i);
        }
    // If the output held four times the energy of the input, the correction would be 10 log10
    // (1/4), about -6.02 dB, and the proposal -0.02 dB.
    EXPECT_NEAR (processor.gainMatch.pendingOutputDb.load(), 6.0 + 10.0 * std::log10 (input / processed), 0.01);
}

// One low-cut setting with the response expected at its cutoff and an octave below. In the cases
// here, `frequency` sets the cutoff when `enabled` is true; otherwise `legacyIndex` decides it,
// and `frequency` has no effect.
struct LowCutCase
{
    const char* what;
    bool enabled;
    float frequency;
    int legacyIndex, slope;
    double atCutoffDb, octaveBelowDb;
};

TEST_F (PreAudio, LowCutSettingsReachTheFilter)
{
    // Measured on the dry path (mix 0) so only the low cut shapes the sound.
    const LowCutCase cases[] = {
        // Worked from the section designs at 48 kHz.
        { "6 dB/oct at 200 Hz", true, 200.0f, 0, 0, -1.953, -6.727 },
        { "12 dB/oct at 200 Hz", true, 200.0f, 0, 1, 0.424, -11.014 },
        { "Bessel 12 dB/oct at 200 Hz", true, 200.0f, 0, 2, -3.010, -9.816 },
        { "legacy index 7: 100 Hz", false, 50.0f, 7, 1, 0.424, -11.014 },
        { "legacy index 0: off", false, 50.0f, 0, 1, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A processor of its own for each case keeps filter state and parameters from leaking into
        // the next.
        zarvek::DadereRurAudioProcessor pre;
        const auto set = [&pre] (const char* id, float plain)
        {
            auto* p = pre.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        };
        set ("mix", 0.0f);
        set ("lowcutenabled", c.enabled ? 1.0f : 0.0f);
        set ("lowcutfreq", c.frequency);
        set ("lowcut", static_cast<float> (c.legacyIndex));
        set ("lowcutslope", static_cast<float> (c.slope));
        pre.prepareToPlay (48000.0, 512);

        // Both cases with the switch off are measured around 100 Hz: index 7 cuts there, and index
        // 0 must leave 100 Hz and 50 Hz untouched.
        const double cutoff = c.enabled ? c.frequency : 100.0;
        const auto respond = [&pre] (double frequency)
        {
            return zarvek::test::sineResponseDb (
                [&pre] (juce::AudioBuffer<float>& block)
                {
                    juce::MidiBuffer midi;
                    // The measuring helper's signal is read from channel 0, while the processor
                    // runs in stereo. The signal is therefore doubled on the way in, and the left
                    // channel is handed back.
                    juce::AudioBuffer<float> stereo (2, block.getNumSamples());
                    stereo.copyFrom (0, 0, block, 0, 0, block.getNumSamples());
                    stereo.copyFrom (1, 0, block, 0, 0, block.getNumSamples());
                    pre.processBlock (stereo, midi);
                    block.copyFrom (0, 0, stereo, 0, 0, block.getNumSamples());
                },
                frequency, 48000.0, 1.0);
        };
        EXPECT_NEAR (respond (cutoff), c.atCutoffDb, 0.05);
        EXPECT_NEAR (respond (cutoff / 2.0), c.octaveBelowDb, 0.05);
    }
}

TEST_F (PreAudio, PreparesAtTheEdgesOfTheSupportedRates)
{
    // Rates outside 8000..768000 are expected to use the stage count of the nearest edge: 4000 Hz
    // runs with three stages like 8000 Hz, and 1 MHz with one like 768 kHz.
    for (const auto& [rate, expectedStages] : { std::pair { 4000.0, 3 }, { 8000.0, 3 }, { 768000.0, 1 }, { 1.0e6, 1 } })
    {
        SCOPED_TRACE (rate);
        prepare (rate, 0); // a block size of 0 prepares for 1
        const auto oversampler = zarvek::pre::makeKernelOversampler (2, expectedStages, 1);
        EXPECT_EQ (processor.getLatencySamples(),
                   static_cast<int> (std::lround (oversampler->getLatencyInSamples() + static_cast<float> (longestModelLatency()))));

        const auto input = noise (2, 4096);
        // Blocks of 64 exceed the prepared size of 1, so this also drives the splitting into
        // passes at its smallest size.
        const auto output = render (input, 64);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (c, i)));
            EXPECT_GT (output.getRMSLevel (c, 2048, 2048), 0.05f);
        }
    }
}

TEST_F (PreAudio, MonoLayoutRunsOneChannel)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be in place before the prepare, which sets the processor up for it.
    ASSERT_TRUE (processor.setBusesLayout (mono));
    setPlain ("mix", 0.0f);
    prepare (48000.0, 128);
    // 4800 samples make 37 blocks of 128 and a last one of 64.
    const auto input = noise (1, 4800);
    expectDelayedCopy (input, render (input, 128), processor.getLatencySamples());
}
} // namespace
