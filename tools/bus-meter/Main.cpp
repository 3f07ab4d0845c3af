// bus-meter: runs ZARVEK BUS's processor over a WAV file, as a bounce does, and
// prints the meter values it published at the end as JSON.
#include "MeterReport.h"
#include "modelhost/RationalResampler.h"
#include "tools/host/HostError.h"
#include "tools/host/LinkedTool.h"
#include "tools/host/Parameters.h"
#include "tools/wav/WavFile.h"

#include <iostream>
#include <optional>

namespace
{
using zarvek::host::HostError;

// Shown by runLinkedTool, which also receives the tool's name and the work to do.
constexpr const char* usage = "usage: bus-meter IN.wav [--rate R] [--param NAME=VALUE]...\n"
                              "R is the rate the BUS runs at (the file's own by default; a file at another rate is\n"
                              "converted first). Parameters are named as a host shows them, in their own units or texts.\n";

// Samples per block. The processor is prepared with this size, and only the last block of a file
// may be shorter.
constexpr int renderBlock = 512;
// These limits are checked twice: on --rate while parsing, and on the rate finally chosen in
// loadStereo.
constexpr double lowestRate = 8000.0, highestRate = 768000.0;

struct Options
{
    std::string input;
    // Empty means that the file keeps its own rate.
    std::optional<double> rate;
    std::vector<zarvek::host::ParameterSetting> parameters;
};

// Exactly one argument without leading dashes is accepted as the input. A second one is refused in
// the same way as an unknown option, and a missing one is reported after the loop.
Options parseArguments (int argc, char** argv)
{
    Options options;
    zarvek::host::forEachArgument (argc, argv, [&options] (const std::string& argument, const auto& value)
    {
        if (argument == "--rate")
        {
            const auto text = juce::String (value());
            // Only digits pass, so "-1", "44100.5" and "4e4" are refused here; getDoubleValue
            // reports no error of its own.
            if (! text.containsOnly ("0123456789") || text.isEmpty())
                throw HostError ("--rate must be a whole number");
            options.rate = text.getDoubleValue();
            if (*options.rate < lowestRate || *options.rate > highestRate)
                throw HostError ("--rate must lie between 8000 and 768000");
        }
        else if (argument == "--param")
            options.parameters.push_back (zarvek::host::parseParameterSetting (value()));
        else if (argument.rfind ("--", 0) == 0 || ! options.input.empty())
            throw HostError ("unexpected argument \"" + argument + "\"");
        else
            options.input = argument;
    });
    if (options.input.empty())
        throw HostError ("no input file");
    return options;
}

/** One channel converted from one whole-number rate to another. */
std::vector<float> convertRate (const std::vector<float>& samples, double from, double to)
{
    try
    {
        const auto length = static_cast<std::int64_t> (samples.size());
        zarvek::RationalResampler resampler (from, to, length);
        const float* input[] { samples.data() };
        resampler.push (input, length);
        // The ratio gives the expected length, cut to whole samples: 1000 samples from 48000 to
        // 44100 Hz make 918.75, so there is room for 918.
        std::vector<float> converted (static_cast<std::size_t> (static_cast<double> (length) * to / from));
        float* output[] { converted.data() };
        // Shrinks the result to what pull delivered, so no unfilled samples stay at the end.
        converted.resize (static_cast<std::size_t> (resampler.pull (output, static_cast<std::int64_t> (converted.size()))));
        return converted;
    }
    catch (const std::invalid_argument&)
    {
        // Rates that the resampler rejects surface as a HostError, like the tool's other input
        // errors.
        throw HostError ("cannot convert " + std::to_string (static_cast<int> (from)) + " Hz to " + std::to_string (static_cast<int> (to)) + " Hz");
    }
}

/** The file as the BUS hears it: stereo (a mono file on both sides) at the rate. */
juce::AudioBuffer<float> loadStereo (const std::string& path, double& rate, std::optional<double> requestedRate)
{
    auto audio = zarvek::tools::readWav (path);
    if (audio.channels.empty() || audio.channels.size() > 2 || audio.numSamples() == 0)
        throw HostError ("\"" + path + "\" must hold one or two channels of audio");
    // Doubling a mono file here lets the conversion and the copy below count on two channels.
    if (audio.channels.size() == 1)
        audio.channels.push_back (audio.channels.front());

    // The caller gets the chosen rate back through this reference and prepares the processor with
    // it.
    rate = requestedRate.value_or (audio.sampleRate);
    // The file's own rate has not been through parseArguments, so the range is checked here as
    // well.
    if (rate < lowestRate || rate > highestRate)
        throw HostError ("\"" + path + "\" is at a rate the BUS does not run at");
    // Rates less than half a hertz apart count as equal, which avoids a needless conversion.
    if (std::abs (rate - audio.sampleRate) > 0.5)
        for (auto& channel : audio.channels)
            channel = convertRate (channel, audio.sampleRate, rate);

    // The length is read after the conversion, which may have changed it.
    juce::AudioBuffer<float> buffer (2, audio.numSamples());
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, audio.channels[static_cast<std::size_t> (c)].data(), audio.numSamples());
    return buffer;
}

void run (const Options& options)
{
    double rate = 0.0;
    auto audio = loadStereo (options.input, rate, options.rate);

    zarvek::VuzizaDorAudioProcessor processor;
    // Settings go in before prepareToPlay, so the preparation already works with them.
    for (const auto& setting : options.parameters)
        zarvek::host::applyParameterSetting (processor, setting);

    // A file is measured as a bounce renders it.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, renderBlock);
    processor.prepareToPlay (rate, renderBlock);

    juce::MidiBuffer midi;
    // A file of 1200 samples runs as blocks of 512, 512 and 176.
    for (int start = 0; start < audio.getNumSamples(); start += renderBlock)
    {
        // This buffer refers to the samples in audio without copying them, so processBlock
        // overwrites them in place.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (renderBlock, audio.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    std::cout << zarvek::busmeter::meterReport (processor).dump() << std::endl;
}
} // namespace

int main (int argc, char** argv)
{
    // Parsing happens inside the callback, so its errors arise within runLinkedTool just as those
    // of the run do.
    return zarvek::host::runLinkedTool ("bus-meter", usage, [&] { run (parseArguments (argc, argv)); });
}
