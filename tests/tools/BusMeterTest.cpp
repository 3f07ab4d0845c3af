/*
 * Runs the bus meter tool as a separate process on generated WAV files and checks its JSON report,
 * or its exit code and error text when it must refuse. The fixture gives a test its own folder,
 * writes sines into it and puts the tool's path in front of the arguments. The expected levels
 * follow from the sine's amplitude of 0.1.
 */
#include "support/audio/Wav.h"
#include "support/processes/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

class BusMeter : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("bus-meter-test-" + std::to_string (::getpid()));
        fs::create_directories (folder);
    }
    void TearDown() override { fs::remove_all (folder); }

    /** A 1 kHz sine at -20 dBFS for `seconds`, on the given channels. */
    std::string writeSine (const std::string& name, int channels, int rate, double seconds)
    {
        zarvek::test::Audio audio;
        audio.sampleRate = rate;
        audio.channels.assign (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (seconds * rate)));
        // The channels get identical samples, so a stereo file has a correlation of 1. An
        // amplitude of 0.1 is 20 * log10 (0.1) = -20 dBFS at the peak.
        for (auto& channel : audio.channels)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = static_cast<float> (0.1 * std::sin (2.0 * M_PI * 1000.0 * static_cast<double> (i) / rate));
        const auto path = (folder / name).string();
        zarvek::test::writeWav (path, audio);
        return path;
    }

    static zarvek::test::CommandResult meter (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), ZARVEK_BUS_METER);
        return zarvek::test::runCommand (arguments);
    }

    fs::path folder;
};

const std::vector<std::string> atRest { "--param", "Bus Drive=0", "--param", "Console Load=0", "--param", "Iron=0",
                                        "--param", "Glue=0", "--param", "Sweet=Off" };

/** At rest the BUS passes the sine as it is: its meters read the sine's own
    figures (-20 LUFS on both channels, as in the loudness meter's own test). A
    mono file plays on both sides; --rate converts the file first. */
TEST_F (BusMeter, PrintsWhatTheMetersRead)
{
    // A null rate leaves the --rate option out. The latency is pinned for the rate the tool runs
    // at, not the file's: 206 for a 48000 Hz file converted to 44100.
    struct Case { const char* what; int channels, fileRate; const char* rate; double expectedRate; int latency; };
    const Case cases[] = {
        { "stereo at its own rate", 2, 48000, nullptr, 48000.0, 178 },
        { "mono on both sides", 1, 48000, nullptr, 48000.0, 178 },
        { "converted to 44.1 kHz", 2, 48000, "44100", 44100.0, 206 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Four seconds are more than the three-second window of short-term loudness, so that
        // reading covers nothing but sine.
        std::vector<std::string> arguments { writeSine ("sine.wav", c.channels, c.fileRate, 4.0) };
        if (c.rate != nullptr)
            arguments.insert (arguments.end(), { "--rate", c.rate });
        arguments.insert (arguments.end(), atRest.begin(), atRest.end());
        const auto result = meter (arguments);
        // Stops here on failure, since parsing an output that is not JSON would throw and hide the
        // tool's own error text.
        ASSERT_EQ (result.exitCode, 0) << result.err;

        const auto report = nlohmann::json::parse (result.out);
        EXPECT_EQ (report["sampleRate"], c.expectedRate);
        EXPECT_EQ (report["latency"], c.latency);
        EXPECT_TRUE (report["modelReady"].get<bool>());
        // A 1 kHz sine peaking at -20 dBFS reads about -23 LUFS on one channel, and the second
        // adds 3 dB. A mono file played on one side only would miss this figure.
        EXPECT_NEAR (report["loudnessIntegrated"].get<double>(), -20.0, 0.1);
        EXPECT_NEAR (report["loudnessShortTerm"].get<double>(), -20.0, 0.1);
        EXPECT_NEAR (report["correlation"].get<double>(), 1.0, 1.0e-4);
        // A sine's RMS is its peak over the square root of two: 0.1 / 1.414 = 0.0707. The peak
        // below is read on the second channel, which a mono file must reach too.
        EXPECT_NEAR (report["outputRms"][0].get<double>(), 0.0707, 1.0e-3);
        EXPECT_NEAR (report["inputPeak"][1].get<double>(), 0.1, 1.0e-3);
        EXPECT_EQ (report["glueReductionDb"], 0.0);
    }
}

TEST_F (BusMeter, RefusesWhatItCannotMeasure)
{
    struct Case { std::vector<std::string> arguments; const char* message; };
    // The messages are fragments looked for in the error output. The three cases that write s.wav
    // give it the same content, so overwriting it changes nothing for the others.
    const Case cases[] = {
        { {}, "no input file" },
        { { (folder / "missing.wav").string() }, "missing.wav" },
        { { writeSine ("s.wav", 2, 48000, 0.1), "--param", "Bogus=1" }, "no parameter named \"Bogus\"" },
        { { writeSine ("s.wav", 2, 48000, 0.1), "--rate", "1000" }, "--rate must lie between" },
        { { writeSine ("s.wav", 2, 48000, 0.1), "--param", "Bus Character=LOUD" }, "is not a value of" },
    };
    for (const auto& c : cases)
    {
        const auto result = meter (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.message;
        EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
    }
}
} // namespace
