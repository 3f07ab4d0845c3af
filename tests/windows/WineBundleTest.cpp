// The Windows bundles loaded by the Windows zarvek-host under Wine, as a Windows DAW
// would load them, against what the same bundles do when built for this machine.

#include "WineTool.h"
#include "support/TextFiles.h"
#include "support/Wav.h"
#include "support/TestNames.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>

namespace
{
using zarvek::test::Audio;
using zarvek::test::wine::hostJson;
using zarvek::test::wine::windowsPath;
namespace wine = zarvek::test::wine;

constexpr int sampleRate = 48000;

class WineBundle : public testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories (folder); }
    void TearDown() override { std::filesystem::remove_all (folder); }

    std::string file (const std::string& name) const { return (folder / name).string(); }

    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("zarvek-wine-test-" + std::string (testing::UnitTest::GetInstance()->current_test_info()->name()));
};

struct Identity
{
    const char* bundleName;
    const std::string* bundle;
    const char* name;
    int latencyAt48k; ///< the Parts' own figures
    std::size_t parameters; ///< ours and the client's "Bypass"
    const char* programName; ///< the product's initial preset
};

// Test names show the row's name, not its bytes.
void PrintTo (const Identity& identity, std::ostream* out)
{
    *out << identity.bundleName;
}

const Identity identities[] = {
    { "PRE", &wine::preBundle, "PRE - VizediVavaz", 59, 16 + 1, "Init PRE" },
    { "BUS", &wine::busBundle, "BUS - VizediVavaz", 178, 18 + 1, "Init BUS" },
};

class WineBundleIdentity : public WineBundle, public testing::WithParamInterface<Identity> {};

/** The library inside a bundle: the single-file form Windows hosts also load. */
std::filesystem::path libraryIn (const std::string& bundle)
{
    return std::filesystem::path (bundle) / "Contents" / "x86_64-win" / std::filesystem::path (bundle).filename();
}

TEST_P (WineBundleIdentity, ShowsItsIdentityAndLatency)
{
    const auto& expected = GetParam();
    const auto info = hostJson ({ "info", windowsPath (*expected.bundle), "--rate", std::to_string (sampleRate) });

    EXPECT_EQ (info["name"], expected.name);
    EXPECT_EQ (info["vendor"], "VizediVavaz");
    EXPECT_EQ (info["version"], "1.0.0");
    EXPECT_EQ (info["category"], "Fx");
    EXPECT_EQ (info["latency"], expected.latencyAt48k);
    EXPECT_EQ (info["parameters"].size(), expected.parameters);
}

TEST_P (WineBundleIdentity, LoadsAndRendersFromTheLibraryInsideTheBundle)
{
    const auto library = windowsPath (libraryIn (*GetParam().bundle).string());
    const auto info = hostJson ({ "info", library });
    EXPECT_EQ (info["name"], GetParam().name);
    EXPECT_EQ (info["parameters"].size(), GetParam().parameters);

    const auto rendered = hostJson ({ "render", library, "music:-6:0.5", windowsPath (file ("out.wav")) });
    EXPECT_EQ (rendered["samples"], sampleRate / 2);
    EXPECT_EQ (rendered["nonFiniteSamples"], 0);
}

TEST_P (WineBundleIdentity, ListsOneNamedProgramThroughTheControllersUnits)
{
    const auto report = hostJson ({ "programs", windowsPath (*GetParam().bundle) });
    ASSERT_EQ (report["programLists"].size(), 1u) << report.dump();
    EXPECT_EQ (report["programLists"][0]["programs"], nlohmann::json::array ({ GetParam().programName }));
    ASSERT_EQ (report["units"].size(), 1u) << report.dump();
    EXPECT_EQ (report["units"][0]["programListId"], report["programLists"][0]["id"]);
}

TEST_P (WineBundleIdentity, StateSurvivesAReopenedProject)
{
    const auto result = hostJson ({ "state", windowsPath (*GetParam().bundle), "--param", "Output=-3" });
    EXPECT_TRUE (result.value ("equal", false)) << result.dump();
}

TEST_P (WineBundleIdentity, ASwitchReadsSavesAndRestoresTheValueItTook)
{
    const auto result = hostJson ({ "state", windowsPath (*GetParam().bundle), "--normalised", "Mix Link=0.367", "--normalised", "Alive=0.51" });
    EXPECT_TRUE (result.value ("equal", false)) << result.dump();
}

TEST_P (WineBundleIdentity, EveryParameterSetRandomlyInARandomOrderRestores)
{
    const auto result = hostJson ({ "state", windowsPath (*GetParam().bundle), "--random-parameters", "4242", "--normalised", "Gain Match=0" });
    EXPECT_TRUE (result.value ("equal", false)) << result.dump();
}

TEST_P (WineBundleIdentity, EveryOutputSampleIsWrittenWithInputAndOutputApart)
{
    for (const char* block : { "1", "2048", "8192" })
        for (const bool offline : { false, true })
        {
            SCOPED_TRACE (std::string ("block ") + block + (offline ? ", offline" : ", realtime"));
            std::vector<std::string> arguments { "render", windowsPath (*GetParam().bundle), "music:-6:1", windowsPath (file ("out.wav")),
                                                 "--separate-buffers", "--block", block, "--automate", "Output=-6:6:1" };
            if (offline)
                arguments.push_back ("--offline");
            EXPECT_EQ (hostJson (arguments)["nonFiniteSamples"], 0);
        }

    // A host that sends more than it declared.
    EXPECT_EQ (hostJson ({ "render", windowsPath (*GetParam().bundle), "music:-6:1", windowsPath (file ("out.wav")), "--separate-buffers",
                           "--block", "2048", "--declared-block", "512" })["nonFiniteSamples"], 0);
}

TEST_P (WineBundleIdentity, EmbedsTheNoticesOfWhatTheWindowsLibraryCarries)
{
    const auto library = libraryIn (*GetParam().bundle);
    const auto bytes = zarvek::test::readFile (library);
    ASSERT_FALSE (bytes.empty()) << library;
    for (const char* carried : { "libpng 1.6.39", "libjpeg-turbo 2.1.5", "zlib 1.2.13", "winpthreads", "GCC Runtime Library Exception",
                                 "MinGW-w64 runtime 10.0.0", "Zope Public License, version 2.1", "Lucent Technologies" })
        EXPECT_NE (bytes.find (carried), std::string::npos) << carried;
    EXPECT_EQ (bytes.find ("the X11 client library"), std::string::npos) << "the Linux notices";
}

TEST_P (WineBundleIdentity, ProcessCallsAllocateNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        { "realtime, small blocks", { "--block", "64" } },
        { "offline, large blocks", { "--offline", "--block", "4096" } },
        { "host bypass", { "--bypass", "--block", "256" } },
        { "changes inside the process calls on their samples", { "--changes-at-offsets", "--block", "256" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::string> arguments { "render", windowsPath (*GetParam().bundle), "music:-12:2",
                                             windowsPath (file ("out.wav")), "--count-allocations", "--automate", "Output=-6:0:1" };
        arguments.insert (arguments.end(), c.options.begin(), c.options.end());
        const auto result = hostJson (arguments);
        EXPECT_EQ (result["allocations"], 0);
        EXPECT_EQ (result["frees"], 0);
    }
}

TEST_F (WineBundle, CountingSeesAPlugInThatAllocates)
{
    const std::vector<std::string> render { "render", windowsPath (wine::allocatingBundle), "noise:-12:0.5", windowsPath (file ("out.wav")),
                                            "--block", "480" };
    auto counting = render;
    counting.push_back ("--count-allocations");
    const auto result = zarvek::test::runCommand (zarvek::test::wine::underWine (wine::host, counting));

    EXPECT_EQ (result.exitCode, 1);
    // 50 blocks of 480 samples, each allocating (and freeing) a holder and its vector.
    EXPECT_NE (result.err.find ("the plug-in allocated 100 and freed 100 times on the processing thread"), std::string::npos) << result.err;
    EXPECT_EQ (zarvek::test::runCommand (zarvek::test::wine::underWine (wine::host, render)).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P (Bundles, WineBundleIdentity, testing::ValuesIn (identities),
                          [] (const testing::TestParamInfo<Identity>& info) { return std::string (info.param.bundleName); });

/** A tone with noise on it, made here so that both builds read the very same samples. */
Audio toneWithNoise()
{
    constexpr int seconds = 2;
    constexpr double frequency = 220.0;
    constexpr float toneLevel = 0.25f, noiseLevel = 0.05f;
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> noise (-noiseLevel, noiseLevel);

    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign (2, std::vector<float> (static_cast<std::size_t> (seconds * sampleRate)));
    for (std::size_t n = 0; n < audio.channels[0].size(); ++n)
    {
        const auto tone = toneLevel * static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (n) / sampleRate));
        audio.channels[0][n] = tone + noise (generator);
        audio.channels[1][n] = 0.5f * tone + noise (generator);
    }
    return audio;
}

float largestDifference (const Audio& a, const Audio& b)
{
    float largest = 0.0f;
    for (std::size_t c = 0; c < a.channels.size(); ++c)
        for (std::size_t n = 0; n < a.channels[c].size(); ++n)
            largest = std::max (largest, std::abs (a.channels[c][n] - b.channels[c][n]));
    return largest;
}

struct RenderCase
{
    const char* what;
    const char* bundleName;
    std::vector<std::string> settings;
    /** The largest sample difference allowed against this machine's render. */
    float tolerance;
    /** Lanes of an automation file both hosts read, each change handed over on its sample
    (--automation, --changes-at-offsets); none when empty. */
    std::vector<std::string> lanes = {};
};

/** Output down 1 dB and back every half millisecond for two seconds: 3,999 moves, about
    twice what a Windows command line can carry. Each 10 microseconds (half a sample) after
    a sample, so that no difference in the last bit of the two systems' reading of a time
    moves it to another sample. */
std::vector<std::string> outputMovingEveryHalfMillisecond()
{
    constexpr int movesPerSecond = 2000, moves = 2 * movesPerSecond - 1;
    constexpr double clearOfASample = 1.0e-5;
    std::string lane = "Output";
    for (int k = 1; k <= moves; ++k)
        lane += std::string (k == 1 ? "=" : ";") + (k % 2 == 1 ? "0:-1" : "-1:0") + ":0@"
                + std::to_string (k / static_cast<double> (movesPerSecond) + clearOfASample);
    return { lane };
}

std::string nativeBundleOf (const std::string& name)
{
    return name == "PRE" ? ZARVEK_PRE_BUNDLE : ZARVEK_BUS_BUNDLE;
}

std::string windowsBundleOf (const std::string& name)
{
    return name == "PRE" ? wine::preBundle : wine::busBundle;
}

class WineRender : public WineBundle, public testing::WithParamInterface<RenderCase> {};

TEST_P (WineRender, MatchesTheBuildMachinesRender)
{
    const auto& c = GetParam();
    const auto input = toneWithNoise();
    zarvek::test::writeWav (file ("in.wav"), input);

    std::vector<std::string> native { ZARVEK_HOST, "render", nativeBundleOf (c.bundleName), file ("in.wav"), file ("native.wav") };
    std::vector<std::string> windows { "render", windowsPath (windowsBundleOf (c.bundleName)), windowsPath (file ("in.wav")),
                                       windowsPath (file ("windows.wav")) };
    for (const auto& setting : c.settings)
    {
        native.insert (native.end(), { "--param", setting });
        windows.insert (windows.end(), { "--param", setting });
    }
    if (! c.lanes.empty())
    {
        std::string text;
        for (const auto& lane : c.lanes)
            text += lane + "\n";
        zarvek::test::writeFile (file ("lanes.txt"), text);
        native.insert (native.end(), { "--automation", file ("lanes.txt"), "--changes-at-offsets" });
        windows.insert (windows.end(), { "--automation", windowsPath (file ("lanes.txt")), "--changes-at-offsets" });
    }

    const auto nativeResult = zarvek::test::runCommand (native);
    ASSERT_EQ (nativeResult.exitCode, 0) << nativeResult.err;
    hostJson (windows);

    const auto fromNative = zarvek::test::readWav (file ("native.wav"));
    const auto fromWindows = zarvek::test::readWav (file ("windows.wav"));
    ASSERT_EQ (fromWindows.channels.size(), fromNative.channels.size());
    ASSERT_EQ (fromWindows.numSamples(), fromNative.numSamples());
    const auto difference = largestDifference (fromNative, fromWindows);
    std::cout << c.what << ": largest difference " << difference << "\n";
    EXPECT_LE (difference, c.tolerance);
}

void PrintTo (const RenderCase& c, std::ostream* out)
{
    *out << c.what;
}

// The PRE's chain comes out bit for bit alike (measured: 0); the allowance is for a C
// library whose last-bit rounding differs, 120 dB below full scale. The BUS's
// convolution runs on FFTW in both builds, with other kernels for the same transform
// (Debian's library here, the Windows build's own there): measured 5.0e-7 at most,
// allowed 1e-4, 80 dB below full scale, for a processor whose kernels differ again.
const RenderCase renderCases[] = {
    { "PRE at Mix 0", "PRE", { "Mix=0" }, 0.0f },
    { "PRE at its defaults", "PRE", {}, 1.0e-6f },
    { "BUS at its defaults", "BUS", {}, 1.0e-4f },
    { "PRE with Output moving every half millisecond from a file", "PRE", {}, 1.0e-6f, outputMovingEveryHalfMillisecond() },
};

INSTANTIATE_TEST_SUITE_P (Bundles, WineRender, testing::ValuesIn (renderCases),
                          [] (const testing::TestParamInfo<RenderCase>& info) { return zarvek::test::alphanumericNameOf (info.param.what); });
} // namespace
