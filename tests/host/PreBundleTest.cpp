#include "plugins/DadereRur/engine/FactoryPresets.h"
#include "support/Command.h"
#include "support/Wav.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{
using zarvek::test::Audio;
using zarvek::test::runCommand;

const std::string preBundle = ZARVEK_PRE_BUNDLE;

zarvek::test::CommandResult host (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), ZARVEK_HOST);
    return runCommand (arguments);
}

nlohmann::json hostJson (std::vector<std::string> arguments)
{
    const auto result = host (std::move (arguments));
    EXPECT_EQ (result.exitCode, 0) << result.err;
    return nlohmann::json::parse (result.out);
}

/** The VST3 parameter id JUCE derives from a string id (hash, sign bit cleared). */
std::string hostedId (const std::string& id)
{
    std::uint32_t hash = 0;
    for (const unsigned char c : id)
        hash = hash * 31u + c;
    return std::to_string (hash & 0x7fffffffu);
}

class PreBundle : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("zarvek-host-test-" + std::to_string (::getpid()));
        std::filesystem::create_directories (folder);
    }

    void TearDown() override { std::filesystem::remove_all (folder); }

    std::string file (const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

Audio noise (int channels, int sampleRate, int samples)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (samples)));
    for (auto& channel : audio.channels)
        for (auto& sample : channel)
            sample = level (generator);
    return audio;
}

/** Output sample n + latency must equal input sample n exactly. */
void expectDelayedCopy (const Audio& input, const Audio& output, int latency)
{
    ASSERT_EQ (output.channels.size(), input.channels.size());
    ASSERT_EQ (output.numSamples(), input.numSamples());
    for (size_t c = 0; c < input.channels.size(); ++c)
        for (int n = 0; n + latency < input.numSamples(); ++n)
            ASSERT_EQ (output.channels[c][static_cast<size_t> (n + latency)], input.channels[c][static_cast<size_t> (n)])
                << "channel " << c << " sample " << n;
}

TEST_F (PreBundle, InfoShowsTheIdentityAndSixteenParameters)
{
    const auto info = hostJson ({ "info", preBundle });

    EXPECT_EQ (info["name"], "PRE - VizediVavaz");
    EXPECT_EQ (info["vendor"], "VizediVavaz");
    EXPECT_EQ (info["version"], "1.0.0");
    EXPECT_EQ (info["category"], "Fx");
    EXPECT_DOUBLE_EQ (info["tail"].get<double>(), 0.18);
    EXPECT_TRUE (info["layouts"]["mono/mono"]);
    EXPECT_TRUE (info["layouts"]["stereo/stereo"]);
    EXPECT_FALSE (info["layouts"]["mono/stereo"]);

    struct Expected { const char* id; const char* name; const char* defaultText; };
    const Expected expected[] = {
        { "input", "Input", "0.0" }, { "model", "Preamp", "12" }, { "eco", "Eco Quality", "Off" },
        { "headroom", "Headroom", "20.4" }, { "texture", "Texture", "100.0" }, { "mix", "Mix", "100" },
        { "output", "Output", "0.0" }, { "alive", "Alive", "On" }, { "mixlink", "Mix Link", "Off" },
        { "levelmatch", "Gain Match", "Off" }, { "lowcut", "Low Cut", "OFF" },
        { "lowcutslope", "Low Cut Slope", "12 dB/oct" }, { "lowcutfreq", "Low Cut Frequency", "50.0" },
        { "lowcutenabled", "Low Cut Enabled", "Off" }, { "realtimeQuality", "Realtime Neural Quality", "NORMAL" },
        { "bounceQuality", "Bounce Quality", "HIGH" },
    };

    // The VST3 client appends the host's own "Bypass" after ours.
    const auto& parameters = info["parameters"];
    ASSERT_EQ (parameters.size(), std::size (expected) + 1);
    EXPECT_EQ (parameters.back()["name"], "Bypass");

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (parameters[i]["id"], hostedId (expected[i].id));
        EXPECT_EQ (parameters[i]["name"], expected[i].name);
        EXPECT_EQ (parameters[i]["defaultText"], expected[i].defaultText);
    }

    EXPECT_EQ (parameters[12]["texts"][1], "90.0");
}

struct PassCase
{
    int sampleRate;
    int blockSize;
};

class PreBundlePassThrough : public PreBundle, public testing::WithParamInterface<PassCase> {};

TEST_P (PreBundlePassThrough, DryMixGivesTheDelayedInput)
{
    const auto [sampleRate, blockSize] = GetParam();
    const auto input = noise (2, sampleRate, sampleRate / 5);
    zarvek::test::writeWav (file ("in.wav"), input);

    const auto result = hostJson ({ "render", preBundle, file ("in.wav"), file ("out.wav"),
                                    "--block", std::to_string (blockSize), "--param", "Mix=0" });

    expectDelayedCopy (input, zarvek::test::readWav (file ("out.wav")), result["latency"].get<int>());
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, PreBundlePassThrough,
                          testing::Values (PassCase { 44100, 1 }, PassCase { 44100, 64 }, PassCase { 44100, 4096 },
                                           PassCase { 48000, 1 }, PassCase { 48000, 64 }, PassCase { 48000, 4096 },
                                           PassCase { 96000, 1 }, PassCase { 96000, 64 }, PassCase { 96000, 4096 }),
                          [] (const auto& info)
                          { return std::to_string (info.param.sampleRate) + "_" + std::to_string (info.param.blockSize); });

TEST_F (PreBundle, MonoTrackStaysMono)
{
    const auto input = noise (1, 48000, 4800);
    zarvek::test::writeWav (file ("mono.wav"), input);

    const auto result = hostJson ({ "render", preBundle, file ("mono.wav"), file ("out.wav"), "--param", "Mix=0" });

    expectDelayedCopy (input, zarvek::test::readWav (file ("out.wav")), result["latency"].get<int>());
}

TEST_F (PreBundle, StateSurvivesARoundTrip)
{
    EXPECT_TRUE (hostJson ({ "state", preBundle })["equal"]);
    EXPECT_TRUE (hostJson ({ "state", preBundle, "--param", "Preamp=73", "--param", "Input=-3.5",
                             "--param", "Low Cut Frequency=120", "--param", "Bounce Quality=ECO" })["equal"]);
}

/** The host sees one program only, so a factory preset is reached by setting
    the parameters its row sets, by their shown texts. */
std::vector<std::string> factoryPresetSettings (const zarvek::pre::FactoryPreset& row)
{
    const char* const preamps[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };
    const char* const slopes[] = { "6 dB/oct", "12 dB/oct", "Bessel 12 dB/oct" };
    const bool lowCutOn = row.lowCutHz > 0.0f;
    const auto number = [] (float value) { return std::to_string (value); };

    std::vector<std::string> arguments;
    for (const auto& setting : { "Preamp=" + std::string (preamps[row.model]),
                                 "Input=" + number (row.input),
                                 "Headroom=" + number (row.headroom),
                                 "Texture=" + number (row.texture),
                                 "Mix=" + number (row.mix),
                                 "Output=" + number (row.output),
                                 std::string ("Low Cut=OFF"),
                                 "Low Cut Frequency=" + number (lowCutOn ? row.lowCutHz : 50.0f),
                                 std::string ("Low Cut Enabled=") + (lowCutOn ? "On" : "Off"),
                                 "Low Cut Slope=" + std::string (slopes[row.lowCutSlope]),
                                 std::string ("Gain Match=Off"),
                                 std::string ("Alive=") + (row.alive != 0 ? "On" : "Off") })
    {
        arguments.push_back ("--param");
        arguments.push_back (setting);
    }
    return arguments;
}

TEST_F (PreBundle, StateSurvivesARoundTripAfterEveryFactoryPreset)
{
    for (const auto& row : zarvek::pre::factoryPresets)
    {
        SCOPED_TRACE (row.name);
        std::vector<std::string> arguments { "state", preBundle };
        const auto settings = factoryPresetSettings (row);
        arguments.insert (arguments.end(), settings.begin(), settings.end());
        EXPECT_TRUE (hostJson (arguments)["equal"]);
    }
}

TEST_F (PreBundle, StateFilesCarrySettingsIntoALaterRender)
{
    hostJson ({ "render", preBundle, "silence:0.1", file ("first.wav"), "--param", "Preamp=RED",
                "--state-out", file ("state.bin") });
    hostJson ({ "render", preBundle, "silence:0.1", file ("second.wav"), "--state-in", file ("state.bin"),
                "--state-out", file ("again.bin") });

    EXPECT_EQ (std::filesystem::file_size (file ("state.bin")), std::filesystem::file_size (file ("again.bin")));
}

struct BadCall
{
    const char* what;
    std::vector<std::string> arguments;
    const char* message;
};

TEST_F (PreBundle, BadArgumentsEndInOneClearLine)
{
    std::filesystem::create_directories (folder / "Empty.vst3");
    { std::ofstream (file ("garbage.wav")) << "this is not audio"; }
    zarvek::test::writeWav (file ("surround.wav"), noise (3, 48000, 100));

    const BadCall calls[] = {
        { "missing bundle", { "info", file ("Nothing.vst3") }, "no plug-in bundle" },
        { "empty bundle", { "info", file ("Empty.vst3") }, "no VST3 plug-in" },
        { "unknown parameter", { "render", preBundle, "silence:0.1", file ("o.wav"), "--param", "Volume=3" }, "no parameter named" },
        { "bad choice", { "render", preBundle, "silence:0.1", file ("o.wav"), "--param", "Preamp=99X" }, "is not a value of" },
        { "unreadable wav", { "render", preBundle, file ("garbage.wav"), file ("o.wav") }, "cannot read" },
        { "missing wav", { "render", preBundle, file ("absent.wav"), file ("o.wav") }, "no input file" },
        { "three channels", { "render", preBundle, file ("surround.wav"), file ("o.wav") }, "mono or stereo" },
        { "bad signal", { "render", preBundle, "sine:abc:-6:1", file ("o.wav") }, "bad number" },
        { "unknown signal", { "render", preBundle, "square:100:-6:1", file ("o.wav") }, "bad signal" },
        { "signal too loud", { "render", preBundle, "sine:100:6:1", file ("o.wav") }, "0 dBFS" },
        { "bad rate", { "info", preBundle, "--rate", "1000" }, "--rate" },
        { "bad block", { "info", preBundle, "--block", "0" }, "--block" },
        { "unknown option", { "info", preBundle, "--loud" }, "unknown option" },
        { "unknown command", { "play", preBundle }, "bad command line" },
    };

    for (const auto& call : calls)
    {
        SCOPED_TRACE (call.what);
        const auto result = host (call.arguments);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_LT (result.exitCode, 128) << "crashed";
        EXPECT_NE (result.err.find (call.message), std::string::npos) << result.err;
        EXPECT_EQ (result.err.rfind ("zarvek-host: ", 0), 0u) << result.err;
    }
}
} // namespace
