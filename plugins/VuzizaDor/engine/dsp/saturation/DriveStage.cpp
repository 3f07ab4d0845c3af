/*
 * Mixes the programme with its convolution by an impulse response, weighted by the eased drive.
 * prepare decodes the response, converts it to the host rate and takes the latency from the
 * converted result, which then sets the dry delay. process copies the input for the convolution,
 * delays the original in place and blends the two step by step. Without a readable response the
 * weight stays 0 and the delayed dry signal is what comes out.
 */
#include "DriveStage.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"
#include "plugins/VuzizaDor/engine/dsp/filters/ImpulseResponseResampler.h"
#include "plugins/shared/dsp/DelaySizing.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zarvek::bus
{
namespace
{
    constexpr int impulseChannels = 2;
    constexpr int impulseFrames = 4096;
    /** The rate the response is stored at, taken when no reader tells it. */
    constexpr double impulseRate = 96000.0;

    struct ImpulseRead
    {
        juce::AudioBuffer<float> samples { impulseChannels, impulseFrames };
        double sampleRate = impulseRate;
        bool loaded = false;
    };

    // A failed read still returns a usable record: silent samples, the fallback rate and loaded
    // false, so prepare runs the same path either way.
    ImpulseRead readImpulse (DriveStage::ImpulseFile file)
    {
        ImpulseRead result;
        // A new AudioBuffer's contents are undefined, and prepare resamples them even when nothing
        // was read.
        result.samples.clear();
        if (file.data == nullptr || file.size == 0)
            return result;

        juce::WavAudioFormat format;
        // The stream reads file.data without copying it, so the data must stay valid until the
        // reader is gone. The reader owns the stream, and the true argument deletes it if no
        // reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (file.data, file.size, false), true));
        if (reader == nullptr)
            return result;

        result.sampleRate = reader->sampleRate;
        // Frames past the first 4096 are not read; at 96 kHz that keeps about 43 ms.
        result.loaded = reader->read (&result.samples, 0, impulseFrames, 0, true, true);
        return result;
    }
} // namespace

void DriveStage::prepare (const StageSpec& spec)
{
    const int channels = juce::jlimit (1, maxChannels, spec.numChannels);
    const int block = std::max (1, spec.maximumBlockSize);

    auto read = readImpulse (impulse);
    impulseLoaded = read.loaded && read.sampleRate > 0.0;
    auto resampled = resampleImpulseResponse (read.samples, impulseLoaded ? read.sampleRate : impulseRate, spec.sampleRate);

    convolution.prepare (resampled.buffer, spec);
    latency = static_cast<float> (resampled.offset);

    prepareDelay (dryDelay, channels, latency, 0);
    convBuffer.setSize (channels, block);
    prepared = true;
    reset();
}

void DriveStage::reset() noexcept
{
    convolution.reset();
    dryDelay.reset();
    convBuffer.clear();
}

void DriveStage::process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = std::min ({ buffer.getNumChannels(), convBuffer.getNumChannels(), maxChannels });
    // convBuffer holds one prepared block, so a longer piece is left untouched.
    if (! prepared || n == 0 || n > convBuffer.getNumSamples())
        return;

    // The convolution hears the programme held within the stage bound: one
    // absurd sample would overflow its transforms, and what overflows there
    // stays in its history for good.
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c);
        float* wetIn = convBuffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            wetIn[i] = boundedSample (in[i]);
    }

    convolution.process (juce::dsp::AudioBlock<float> (convBuffer).getSubsetChannelBlock (0, static_cast<size_t> (channels)).getSubBlock (0, static_cast<size_t> (n)));

    // The delay overwrites the buffer, so this has to come after the copy into convBuffer.
    for (int c = 0; c < channels; ++c)
        dryDelay.process (c, buffer.getReadPointer (c), buffer.getWritePointer (c), n);

    const auto weightOf = [this] (float drive) { return impulseLoaded ? smoothStep01 (drive) : 0.0f; };
    context.forEachStep (n, [&] (const StepPart& part)
    {
        const auto& drive = part.of (context.drive);
        // A drive that holds still over the step needs its weight eased only once; a moving one is
        // eased again at each sample.
        const float steadyWeight = weightOf (drive.end);
        for (int c = 0; c < channels; ++c)
        {
            float* out = buffer.getWritePointer (c);
            const float* convolved = convBuffer.getReadPointer (c);
            for (int i = part.first; i < part.first + part.count; ++i)
            {
                const float w = drive.isSteady() ? steadyWeight : weightOf (part.at (drive, i));
                out[i] = boundedSample ((1.0f - w) * out[i] + w * convolved[i]);
            }
        }
    });
}
} // namespace zarvek::bus
