#pragma once

// Running the built bundles through zarvek-host, as a DAW would drive them.

#include "support/Command.h"
#include "support/TestNames.h"
#include "support/Wav.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarvek::test
{
inline CommandResult host (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), ZARVEK_HOST);
    return runCommand (arguments);
}

inline nlohmann::json hostJson (std::vector<std::string> arguments)
{
    const auto result = host (std::move (arguments));
    EXPECT_EQ (result.exitCode, 0) << result.err;
    return nlohmann::json::parse (result.out);
}

/** The VST3 parameter id JUCE derives from a string id (hash, sign bit cleared). */
inline std::string hostedId (const std::string& id)
{
    std::uint32_t hash = 0;
    for (const unsigned char c : id)
        hash = hash * 31u + c;
    return std::to_string (hash & 0x7fffffffu);
}

/** A test of a built bundle, with a folder of its own for the files it makes. */
class BundleTest : public testing::Test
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

inline Audio noise (int channels, int sampleRate, int samples, unsigned seed = 7)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (samples)));
    for (auto& channel : audio.channels)
        for (auto& sample : channel)
            sample = level (generator);
    return audio;
}

/** What a host reads of a bundle before it plays, from zarvek-host's info:
    the maker's name and version, the category, the tail and the layouts. */
struct BundleIdentity
{
    const char* name;
    double tailSeconds;
    bool takesMono; ///< mono in, mono out; stereo/stereo always, mono/stereo never
};

inline void expectIdentity (const nlohmann::json& info, const BundleIdentity& identity)
{
    EXPECT_EQ (info["name"], identity.name);
    EXPECT_EQ (info["vendor"], "VizediVavaz");
    EXPECT_EQ (info["version"], "1.0.0");
    EXPECT_EQ (info["category"], "Fx");
    EXPECT_DOUBLE_EQ (info["tail"].get<double>(), identity.tailSeconds);
    EXPECT_TRUE (info["layouts"]["stereo/stereo"]);
    EXPECT_EQ (info["layouts"]["mono/mono"].get<bool>(), identity.takesMono);
    EXPECT_FALSE (info["layouts"]["mono/stereo"]);
}

/** Output sample n + latency must equal input sample n exactly. */
inline void expectDelayedCopy (const Audio& input, const Audio& output, int latency)
{
    ASSERT_EQ (output.channels.size(), input.channels.size());
    ASSERT_EQ (output.numSamples(), input.numSamples());
    for (size_t c = 0; c < input.channels.size(); ++c)
        for (int n = 0; n + latency < input.numSamples(); ++n)
            ASSERT_EQ (output.channels[c][static_cast<size_t> (n + latency)], input.channels[c][static_cast<size_t> (n)])
                << "channel " << c << " sample " << n;
}

/** Samples that are not numbers over [from, to): NaN on the first channel,
    infinities of both signs on the second. */
inline void spoilWithNonFiniteSamples (Audio& audio, int from, int to)
{
    for (int n = from; n < to; ++n)
    {
        audio.channels[0][static_cast<size_t> (n)] = std::numeric_limits<float>::quiet_NaN();
        audio.channels[1][static_cast<size_t> (n)] = n % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
}

/** The input delayed by the latency, with silence where it was spoiled over [from, to). */
inline void expectDelayedCopySilencedOver (const Audio& input, const Audio& output, int latency, int from, int to)
{
    for (size_t c = 0; c < 2; ++c)
        for (int n = 0; n + latency < output.numSamples(); ++n)
        {
            const float out = output.channels[c][static_cast<size_t> (n + latency)];
            ASSERT_EQ (out, n >= from && n < to ? 0.0f : input.channels[c][static_cast<size_t> (n)]) << n;
        }
}
/** Renders a few seconds of music through the bundle with the host counting the
    allocations and frees inside its process calls (on a thread of their own, so that
    a first touch of the module's thread-local storage would count), while `moves`
    (--automate options) change the controls: at realtime quality in small blocks,
    offline in blocks longer than the engine's passes, under host bypass, and with the
    changes handed over inside the process calls, at their first samples or on their own. */
inline void expectRenderAllocatesNothing (const std::string& bundle, const std::string& output, const std::vector<std::string>& moves)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        { "realtime, small blocks", { "--block", "64" } },
        { "offline, blocks longer than a pass", { "--offline", "--block", "4096" } },
        { "host bypass", { "--bypass", "--block", "256" } },
        { "changes inside the process calls", { "--changes-in-process", "--block", "256" } },
        { "changes inside the process calls on their samples", { "--changes-at-offsets", "--block", "256", "--points-every", "8" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::string> arguments { "render", bundle, "music:-12:3", output, "--count-allocations" };
        arguments.insert (arguments.end(), c.options.begin(), c.options.end());
        arguments.insert (arguments.end(), moves.begin(), moves.end());

        const auto result = hostJson (arguments);
        EXPECT_EQ (result["allocations"], 0);
        EXPECT_EQ (result["frees"], 0);
    }
}

/** A table row's name as a test's name: its dashes left out ("bus-defaults" -> "busdefaults"). */
inline std::string testNameOf (const std::string& rowName)
{
    std::string name;
    for (const char c : rowName)
        if (c != '-')
            name += c;
    return name;
}
/** A time that falls on the sample at the rate: half a sample before it, so that no
    rounding of the host's clock moves it to the next. */
inline std::string timeOf (long long sample, int rate = 48000)
{
    std::ostringstream text;
    text.precision (17);
    text << (static_cast<double> (sample) - 0.5) / rate;
    return text.str();
}

/** An --automate lane: NAME from FROM on its sample to TO `length` samples later (0: a jump),
    the ramp's end on its sample too. */
inline std::string automate (const std::string& name, const std::string& from, const std::string& to, long long sample,
                             long long length = 0, int rate = 48000)
{
    std::ostringstream seconds;
    seconds.precision (17);
    seconds << static_cast<double> (length) / rate;
    return name + "=" + from + ":" + to + ":" + seconds.str() + "@" + timeOf (sample, rate);
}
} // namespace zarvek::test
