/*
 * Turns a signal's text description into samples with their rate, and writes samples back out as
 * WAV. loadSignal decides between the two sources: an existing file goes through readWav, anything
 * else with a colon through generate. Both hand back a Signal whose sampleRate is the one its
 * samples were made or recorded at, so callers should take the rate from there and not from their
 * request. Input that cannot be used ends in a HostError.
 */
#include "SignalSource.h"

#include "HostError.h"
#include "HostLimits.h"
#include "MusicSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>

namespace zarvek::host
{
namespace
{
    constexpr int generatedChannels = 2;
    constexpr double longestSignalSeconds = 3600.0;
    // A fixed seed makes the noise the same in each run, so results of two runs can be compared.
    constexpr int noiseSeed = 1;

    // getDoubleValue gives 0 for text it cannot read and reports no error, so the characters are
    // checked first. That also keeps out words such as "inf" and "nan", while "1e3" passes and
    // gives 1000.
    double parseNumber (const juce::String& text, const juce::String& spec)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
            throw HostError ("bad number \"" + text.toStdString() + "\" in signal \"" + spec.toStdString() + "\"");
        return trimmed.getDoubleValue();
    }

    int lengthInSamples (double seconds, double sampleRate, const juce::String& spec)
    {
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (! (seconds > 0.0 && seconds <= longestSignalSeconds))
            throw HostError ("signal \"" + spec.toStdString() + "\" must last more than 0 and at most 3600 seconds");
        // At least one sample comes out: 0.00001 seconds at 48000 Hz is 0.48 samples, which rounds
        // to 0 and is raised to 1.
        return juce::jmax (1, static_cast<int> (std::lround (seconds * sampleRate)));
    }

    // Converts a level to a linear factor: 0 dBFS gives 1.0 and -20 dBFS gives 0.1. Levels above 0
    // are refused, so the factor never exceeds full scale.
    float peakGain (double dbfs, const juce::String& spec)
    {
        if (dbfs > 0.0)
            throw HostError ("signal \"" + spec.toStdString() + "\" asks for more than 0 dBFS");
        return static_cast<float> (std::pow (10.0, dbfs / 20.0));
    }

    // Splits the text at its colons, so "sine:1000:-20:2" gives four fields. A branch is taken
    // only when the field count fits as well as the kind; a known kind with too many or too few
    // fields falls through to the usage message at the end.
    Signal generate (const juce::String& spec, double sampleRate)
    {
        juce::StringArray fields;
        fields.addTokens (spec, ":", {});
        const auto kind = fields[0];

        Signal signal;
        signal.sampleRate = sampleRate;

        if (kind == "sine" && fields.size() == 4)
        {
            const double frequency = parseNumber (fields[1], spec);
            // From half the sample rate up, the sampled sine would alias to another frequency.
            if (! (frequency > 0.0 && frequency < sampleRate / 2.0))
                throw HostError ("sine frequency must lie between 0 Hz and half the sample rate");

            const float gain = peakGain (parseNumber (fields[2], spec), spec);
            signal.audio.setSize (generatedChannels, lengthInSamples (parseNumber (fields[3], spec), sampleRate, spec));
            // The phase is worked out from the sample index, not summed up, so rounding errors do
            // not pile up over a long signal. At 1000 Hz and 48000 Hz one period takes 48 samples.
            const double phaseStep = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            for (int i = 0; i < signal.audio.getNumSamples(); ++i)
                for (int c = 0; c < generatedChannels; ++c)
                    signal.audio.setSample (c, i, gain * static_cast<float> (std::sin (phaseStep * i)));
            return signal;
        }

        if (kind == "noise" && fields.size() == 3)
        {
            const float gain = peakGain (parseNumber (fields[1], spec), spec);
            signal.audio.setSize (generatedChannels, lengthInSamples (parseNumber (fields[2], spec), sampleRate, spec));
            // One generator fills the first channel and then goes on into the second, so the two
            // channels differ. Swapping the loops would change the signal that the seed stands
            // for.
            juce::Random random (noiseSeed);
            for (int c = 0; c < generatedChannels; ++c)
                for (int i = 0; i < signal.audio.getNumSamples(); ++i)
                    signal.audio.setSample (c, i, gain * (2.0f * random.nextFloat() - 1.0f));
            return signal;
        }

        if (kind == "music" && fields.size() == 3)
        {
            const float gain = peakGain (parseNumber (fields[1], spec), spec);
            signal.audio.setSize (generatedChannels, lengthInSamples (parseNumber (fields[2], spec), sampleRate, spec));
            fillMusic (signal.audio, sampleRate, gain);
            return signal;
        }

        if (kind == "silence" && fields.size() == 2)
        {
            signal.audio.setSize (generatedChannels, lengthInSamples (parseNumber (fields[1], spec), sampleRate, spec));
            // setSize was not asked to clear what it allocates, so the zeros have to be written
            // here.
            signal.audio.clear();
            return signal;
        }

        throw HostError ("bad signal \"" + spec.toStdString()
                         + "\": use sine:FREQ:DBFS:SECONDS, noise:DBFS:SECONDS, music:DBFS:SECONDS, silence:SECONDS or a WAV file");
    }

    Signal readWav (const juce::File& file, double requestedRate, bool rateWasGiven)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the released stream; the true makes createReaderFor delete the
        // stream when it cannot open it as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            throw HostError ("cannot read \"" + file.getFullPathName().toStdString() + "\" as a WAV file");

        // The header's count is 16 bits; the framework's reader widens it with its sign, so
        // counts from 32768 up arrive as huge numbers whose low 16 bits are the count.
        const auto headerChannels = static_cast<std::uint16_t> (reader->numChannels);
        if (headerChannels < 1 || headerChannels > 2)
            throw HostError ("\"" + file.getFullPathName().toStdString() + "\" has "
                             + std::to_string (headerChannels) + " channels; mono or stereo is needed");

        if (! (reader->sampleRate >= lowestRate && reader->sampleRate <= highestRate))
            throw HostError ("\"" + file.getFullPathName().toStdString() + "\" is at " + std::to_string (reader->sampleRate)
                             + " Hz; the plug-ins take 8000 to 768000 Hz");

        // Only a rate the user asked for is compared; otherwise the file's own rate stands. Half a
        // hertz of difference is let through.
        if (rateWasGiven && std::abs (reader->sampleRate - requestedRate) > 0.5)
            throw HostError ("\"" + file.getFullPathName().toStdString() + "\" is at "
                             + std::to_string (static_cast<int> (reader->sampleRate)) + " Hz but --rate asks for "
                             + std::to_string (static_cast<int> (requestedRate)) + " Hz");

        const auto length = reader->lengthInSamples;
        // The limit grows with the file's rate: at 48000 Hz it is 172800000 samples. It is checked
        // before the buffer is allocated.
        if (length <= 0 || length > static_cast<juce::int64> (longestSignalSeconds * reader->sampleRate))
            throw HostError ("\"" + file.getFullPathName().toStdString() + "\" is empty or longer than an hour");

        Signal signal;
        signal.sampleRate = reader->sampleRate;
        signal.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (length));
        if (! reader->read (&signal.audio, 0, static_cast<int> (length), 0, true, true))
            throw HostError ("cannot read the samples of \"" + file.getFullPathName().toStdString() + "\"");
        return signal;
    }
} // namespace

// An existing file wins over a generator, so a file whose name holds a colon can still be read.
// Text without a colon is taken as a file name, so "noise" alone is reported as a missing file.
Signal loadSignal (const juce::String& spec, double requestedRate, bool rateWasGiven)
{
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (spec);
    if (! spec.containsChar (':') || file.existsAsFile())
    {
        if (! file.existsAsFile())
            throw HostError ("no input file \"" + spec.toStdString() + "\"");
        return readWav (file, requestedRate, rateWasGiven);
    }

    return generate (spec, requestedRate);
}

void writeWav (const juce::String& path, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    // An output stream opened on an existing file starts at its end, so without this the new WAV
    // would land behind the old contents.
    file.deleteFile();

    auto stream = file.createOutputStream();
    if (stream == nullptr)
        throw HostError ("cannot write \"" + path.toStdString() + "\"");

    constexpr int floatBits = 32;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), floatBits, {}, 0));
    if (writer == nullptr)
        throw HostError ("cannot write a WAV file at " + std::to_string (sampleRate) + " Hz");

    // The writer owns the stream once it exists, so the unique_ptr must let go or both would
    // delete it. This waits until after the null check because a failed createWriterFor leaves the
    // stream with its caller.
    stream.release();
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        throw HostError ("writing \"" + path.toStdString() + "\" failed");
}
} // namespace zarvek::host
