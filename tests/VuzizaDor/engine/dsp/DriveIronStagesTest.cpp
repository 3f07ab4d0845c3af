#include "plugins/VuzizaDor/engine/plugin/BusResources.h"
#include "plugins/VuzizaDor/engine/dsp/saturation/DriveStage.h"
#include "plugins/VuzizaDor/engine/dsp/filters/ImpulseResponseResampler.h"
#include "plugins/VuzizaDor/engine/dsp/model/IronStage.h"
#include "support/audio/Signals.h"
#include "SteadyPiece.h"

#include <gtest/gtest.h>

#include <limits>


namespace
{
using zarvek::StageSpec;
using zarvek::bus::DriveStage;
using zarvek::bus::IronStage;
using zarvek::test::SteadyPiece;

constexpr int block = 256;

juce::AudioBuffer<float> noise (int samples, unsigned seed = 3) { return zarvek::test::stereoNoise (samples, seed, 0.4f); }

/** Runs a stage over a signal in blocks; returns the output. */
template <typename Process>
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, Process process)
{
    juce::AudioBuffer<float> output (input);
    for (int start = 0; start < output.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, std::min (block, output.getNumSamples() - start));
        process (part);
    }
    return output;
}

void expectDelayedCopy (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), i >= delay ? input.getSample (c, i - delay) : 0.0f) << c << " " << i;
}

double rmsDb (const juce::AudioBuffer<float>& buffer, int from)
{
    return zarvek::test::toDb (zarvek::test::rms (buffer.getReadPointer (0, from), buffer.getNumSamples() - from));
}

/** The convolution branch's latency is the resampled response's lead-in: none
    at the stored 96 kHz, 64 samples at 48 kHz, 65 at 44.1 kHz. */
TEST (DriveStage, LatencyIsTheResampledResponsesLeadIn)
{
    struct Case { double rate; float latency; };
    for (const auto& c : { Case { 96000.0, 0.0f }, Case { 48000.0, 64.0f }, Case { 44100.0, 65.0f } })
    {
        DriveStage drive (zarvek::bus::embeddedImpulseResponse());
        drive.prepare (StageSpec { c.rate, block, 2 });
        EXPECT_TRUE (drive.isImpulseLoaded());
        EXPECT_EQ (drive.getLatency(), c.latency) << c.rate;
    }
}

/** "drive" 0 gives the input delayed by the latency, bit for bit; 100 % the
    convolution alone, which keeps the level (the response's area is 1). */
TEST (DriveStage, DriveBlendsFromTheLinedUpInputToTheConvolution)
{
    DriveStage drive (zarvek::bus::embeddedImpulseResponse());
    drive.prepare (StageSpec { 48000.0, block, 2 });
    const auto input = noise (4 * block);
    expectDelayedCopy (input, render (input, [&] (auto& part) { drive.process (part, SteadyPiece { 0.0f }); }), 64);

    juce::AudioBuffer<float> sine (2, 48000);
    zarvek::test::fillSine (sine, 100.0, 48000.0, 0.5f);
    drive.reset();
    const auto convolved = render (sine, [&] (auto& part) { drive.process (part, SteadyPiece { 1.0f }); });
    EXPECT_NEAR (rmsDb (convolved, 24000), rmsDb (sine, 24000), 0.5);
}

/** A piece whose "drive" moves from 0 to 1 blends sample by sample, with the
    eased weight s(v) = v^2 (3 - 2v) of v = (i + 1) / n at sample i, and ends
    on exactly what a piece held at 1 gives: no step inside the piece, and the
    piece boundary where a held value would put it. */
TEST (DriveStage, AMovingDriveBlendsSampleBySampleToThePiecesEnd)
{
    const auto input = noise (block, 4);
    const auto run = [&] (zarvek::PieceRamp drive)
    {
        DriveStage stage (zarvek::bus::embeddedImpulseResponse());
        stage.prepare (StageSpec { 48000.0, block, 2 });
        juce::AudioBuffer<float> piece (input);
        zarvek::bus::PieceContext context;
        context.drive = zarvek::bus::HopCourse::throughout (drive);
        stage.process (piece, context);
        return piece;
    };
    const auto dry = run (zarvek::PieceRamp::steady (0.0f));
    const auto wet = run (zarvek::PieceRamp::steady (1.0f));
    const auto moving = run ({ 0.0f, 1.0f });

    for (int i = 0; i < block; ++i)
    {
        const float difference = wet.getSample (0, i) - dry.getSample (0, i);
        if (std::abs (difference) < 0.01f)
            continue;
        const float v = static_cast<float> (i + 1) / block;
        const float weight = (moving.getSample (0, i) - dry.getSample (0, i)) / difference;
        ASSERT_NEAR (weight, v * v * (3.0f - 2.0f * v), 1.0e-4f) << i;
    }
    EXPECT_EQ (moving.getSample (0, block - 1), wet.getSample (0, block - 1));
    EXPECT_EQ (moving.getSample (1, block - 1), wet.getSample (1, block - 1));
}

/** One sample at the largest finite floats, on both channels, in pieces
    shorter than the convolution's own block: at "drive" 0 everything but that
    sample (held at the stage bound) is the lined-up input, bit for bit. An
    overflow inside the convolution used to stay in its history for good, and
    even its share of 0 then silenced the bus. */
TEST (DriveStage, TheLargestFiniteSamplesLeaveNothingBehind)
{
    constexpr int spikeAt = 1000, latency = 64;
    constexpr float bound = 8.0f;
    const int pieces[] = { 100, 211, 47, 256 };
    for (const float spike : { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1.0e37f })
    {
        SCOPED_TRACE (spike);
        DriveStage drive (zarvek::bus::embeddedImpulseResponse());
        drive.prepare (StageSpec { 48000.0, block, 2 });
        auto input = noise (12 * block);
        input.setSample (0, spikeAt, spike);
        input.setSample (1, spikeAt, spike);

        juce::AudioBuffer<float> output (input);
        for (int start = 0, p = 0; start < output.getNumSamples(); ++p)
        {
            const int length = std::min (pieces[p % 4], output.getNumSamples() - start);
            juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, start, length);
            drive.process (piece, SteadyPiece { 0.0f });
            start += length;
        }

        for (int c = 0; c < 2; ++c)
            for (int i = latency; i < output.getNumSamples(); ++i)
            {
                const float dry = input.getSample (c, i - latency);
                ASSERT_EQ (output.getSample (c, i), i - latency == spikeAt ? std::copysign (bound, spike) : dry) << c << " " << i;
            }
    }
}

/** The embedded response as the stage convolves with it at `rate`. */
juce::AudioBuffer<float> embeddedResponseAt (double rate)
{
    const auto file = zarvek::bus::embeddedImpulseResponse();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file.data, file.size, false), true));
    juce::AudioBuffer<float> stored (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&stored, 0, stored.getNumSamples(), 0, true, true);
    return zarvek::bus::resampleImpulseResponse (stored, reader->sampleRate, rate).buffer;
}

/** The convolution, whichever FFT engine JUCE runs it on, against the plain sum over
    the response in double precision, on noise in the stage's sub-blocks and in blocks
    that split them: within 1e-5 of the largest output. */
TEST (DriveStage, ConvolutionIsTheDirectSum)
{
    constexpr double rate = 48000.0;
    const auto response = embeddedResponseAt (rate);
    const auto input = noise (6 * block, 11);
    for (const int hostBlock : { 512, 300 })
    {
        DriveStage drive (zarvek::bus::embeddedImpulseResponse());
        drive.prepare (StageSpec { rate, hostBlock, 2 });
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < output.getNumSamples(); start += hostBlock)
        {
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, std::min (hostBlock, output.getNumSamples() - start));
            drive.process (part, SteadyPiece { 1.0f });
        }

        for (int c = 0; c < 2; ++c)
        {
            const float* h = response.getReadPointer (c);
            const float* x = input.getReadPointer (c);
            std::vector<double> expected (static_cast<size_t> (input.getNumSamples()));
            for (int n = 0; n < input.getNumSamples(); ++n)
                for (int k = 0; k <= n && k < response.getNumSamples(); ++k)
                    expected[static_cast<size_t> (n)] += static_cast<double> (h[k]) * x[n - k];
            const double largest = std::abs (*std::max_element (expected.begin(), expected.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); }));
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (c, n), expected[static_cast<size_t> (n)], 1.0e-5 * largest) << hostBlock << " " << c << " " << n;
        }
    }
}

/** A response that cannot be read must not mute the bus: the stage passes the
    lined-up input at any drive, and says so. */
TEST (DriveStage, AnUnreadableImpulseResponseKeepsTheDryPath)
{
    const char notAWav[] = "RIFF....this is no wave file";
    const DriveStage::ImpulseFile broken[] = { { notAWav, sizeof (notAWav) }, { nullptr, 0 } };
    for (const auto& file : broken)
    {
        DriveStage drive (file);
        drive.prepare (StageSpec { 48000.0, block, 2 });
        EXPECT_FALSE (drive.isImpulseLoaded());
        const auto input = noise (3 * block);
        // The silent stand-in response is resampled like the real one: the same lead-in.
        expectDelayedCopy (input, render (input, [&] (auto& part) { drive.process (part, SteadyPiece { 1.0f }); }), 64);
    }
}

/** "iron" 0 gives the input delayed by the model's latency, bit for bit,
    although the model runs; the latency is the model bank's (53 samples at
    48 kHz: the 96 kHz model's converters). */
TEST (IronStage, AtZeroTheInputIsDelayedByTheModelLatency)
{
    IronStage iron (zarvek::bus::embeddedTransformerModels());
    iron.setIronTarget (0.0f);
    iron.prepare (StageSpec { 48000.0, block, 2 });
    ASSERT_TRUE (iron.isModelReady()) << iron.getModelError();
    EXPECT_EQ (iron.getLatency(), 53.0f);
    EXPECT_TRUE (iron.getModelError().isEmpty());

    const auto input = noise (4 * block);
    expectDelayedCopy (input, render (input, [&] (auto& part) { iron.process (part, SteadyPiece { 0.0f, 0.0f, 0.0f, 0.0f, 2 }); }), 53);
}

/** "iron" 100 %: the model's output with +8.05 dB; 150 %: the model driven 8 dB
    harder, with +2.05 dB after it; either without the offset the model makes
    (the framework's 2 Hz Butterworth high-pass). The model bank run on its own
    is the reference. */
TEST (IronStage, FullIronIsTheModelMadeUp)
{
    struct Case { float iron, pushDb, makeUpDb; };
    for (const auto& c : { Case { 1.0f, 0.0f, 8.05f }, Case { 1.5f, 8.0f, 2.05f } })
    {
        const auto files = zarvek::bus::embeddedTransformerModels();
        IronStage iron (files);
        iron.setIronTarget (c.iron);
        iron.prepare (StageSpec { 48000.0, block, 2 });
        zarvek::NeuralModelBank reference;
        ASSERT_TRUE (reference.prepare (48000.0, block, files.data96, files.size96, files.data48, files.size48, "reference", true));
        juce::dsp::IIR::Filter<double> offsetFilter (juce::dsp::IIR::Coefficients<double>::makeHighPass (48000.0, 2.0, std::sqrt (0.5)));

        const auto input = noise (4 * block, 9);
        const auto output = render (input, [&] (auto& part) { iron.process (part, SteadyPiece {}); });
        const auto expected = render (input,
                                      [&] (auto& part)
                                      {
                                          part.applyGain (std::pow (10.0f, c.pushDb / 20.0f));
                                          reference.process (part, 2, 1, false);
                                          part.applyGain (std::pow (10.0f, c.makeUpDb / 20.0f));
                                          for (int i = 0; i < part.getNumSamples(); ++i)
                                              part.setSample (1, i, static_cast<float> (offsetFilter.processSample (part.getSample (1, i))));
                                      });
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (1, i), expected.getSample (1, i), 1.0e-5f) << c.iron << " at " << i;
    }
}

/** Without a model the stage passes the input and adds no delay, as the chain's latency then says. */
TEST (IronStage, WithoutAModelTheInputPasses)
{
    const char notAModel[] = "{ \"architecture\": \"nothing\" }";
    IronStage iron ({ notAModel, sizeof (notAModel) - 1, notAModel, sizeof (notAModel) - 1 });
    iron.setIronTarget (1.5f);
    iron.prepare (StageSpec { 48000.0, block, 2 });
    EXPECT_FALSE (iron.isModelReady());
    EXPECT_EQ (iron.getLatency(), 0.0f);
    EXPECT_FALSE (iron.getModelError().isEmpty());

    const auto input = noise (2 * block);
    expectDelayedCopy (input, render (input, [&] (auto& part) { iron.process (part, SteadyPiece { 0.0f, 0.0f, 0.0f, 0.0f, 2 }); }), 0);
}
} // namespace
