// zarvek-host's automation as it reaches the built bundles: the host's Bypass automated
// inside the process calls, and lanes read from a file as from the command line.

#include "HostTool.h"
#include "RenderComparison.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

constexpr int rate = 48000;

struct Bundle
{
    const char* what;
    const char* bundle;
};

void PrintTo (const Bundle& c, std::ostream* os) { *os << c.what; }

const Bundle bundles[] = { { "PRE", ZARVEK_PRE_BUNDLE }, { "BUS", ZARVEK_BUS_BUNDLE } };

class AutomationDelivery : public zarvek::test::BundleTest, public testing::WithParamInterface<Bundle>
{
protected:
    Audio render (std::vector<std::string> options, const std::string& name = "out.wav")
    {
        std::vector<std::string> arguments { "render", GetParam().bundle, "music:-6:1.5", file (name) };
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** Samples from `from` on of two renders: the largest difference. */
double largestDifferenceFrom (const Audio& a, const Audio& b, int from)
{
    double largest = 0.0;
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (auto n = static_cast<size_t> (from); n < a.channels[c].size(); ++n)
            largest = std::max (largest, std::abs (static_cast<double> (a.channels[c][n]) - b.channels[c][n]));
    return largest;
}

/** The host's Bypass switched on half a second in, through the plug-in's own process
    calls (in place, and input and output apart): before it the render is the one without
    bypass to the bit, from 30 ms after it (the 20 ms fade and a margin) the bypassed one.
    Before, the host set the bypass off on every call and the automation did nothing. */
TEST_P (AutomationDelivery, BypassAutomatedInsideTheProcessCalls)
{
    // On a block's first sample: the calls bring their changes there.
    constexpr int switchAt = rate / 2, settled = switchAt + rate * 3 / 100;
    const std::string block = std::to_string (rate / 100);
    for (const char* calls : { "--changes-in-process", "--separate-buffers" })
    {
        SCOPED_TRACE (calls);
        const auto playing = render ({ calls, "--block", block }, "playing.wav");
        const auto bypassed = render ({ calls, "--block", block, "--bypass" }, "bypassed.wav");
        const auto switched = render ({ calls, "--block", block, "--automate", "Bypass=Off:On:0@0.5" }, "switched.wav");

        EXPECT_EQ (zarvek::test::firstDifferentSample (playing, switched), switchAt);
        EXPECT_EQ (largestDifferenceFrom (bypassed, switched, settled), 0.0);
    }
}

TEST_P (AutomationDelivery, BypassHeldOnRefusesBypassAutomation)
{
    const auto result = zarvek::test::host ({ "render", GetParam().bundle, "music:-6:0.2", file ("out.wav"), "--bypass", "--automate",
                                              "Bypass=Off:On:0@0.1" });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_NE (result.err.find ("--bypass holds the bypass on"), std::string::npos) << result.err;
}

/** Lanes from a file, one a line (a lane's moves joined by ';', comments and blank
    lines left out), render as the same moves given one --automate each on the command line. */
TEST_P (AutomationDelivery, LanesFromAFileRenderAsOnTheCommandLine)
{
    const std::vector<std::string> moves { "Output=0:-6:0.3@0.2", "Output=-6:0:0@0.8", "Bypass=Off:On:0@1.1", "Bypass=On:Off:0@1.2" };
    {
        std::ofstream lanes (file ("lanes.txt"));
        lanes << "# Output down and up again, then the bypass on for 100 ms\n\n"
              << "Output=0:-6:0.3@0.2;-6:0:0@0.8\n"
              << "  Bypass=Off:On:0@1.1;On:Off:0@1.2  \n";
    }

    const std::vector<std::string> deliveries[] = { { "--block", "256" }, { "--block", "256", "--changes-at-offsets" } };
    for (const auto& options : deliveries)
    {
        SCOPED_TRACE (options.back());
        auto commandLine = options;
        for (const auto& move : moves)
            commandLine.insert (commandLine.end(), { "--automate", move });
        auto fromFile = options;
        fromFile.insert (fromFile.end(), { "--automation", file ("lanes.txt") });

        const auto expected = render (commandLine, "command-line.wav");
        EXPECT_EQ (zarvek::test::firstDifferentSample (expected, render (fromFile, "file.wav")), -1);
        EXPECT_NE (zarvek::test::firstDifferentSample (expected, render (options, "still.wav")), -1) << "the automation moved nothing";
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, AutomationDelivery, testing::ValuesIn (bundles), [] (const auto& info) { return std::string (info.param.what); });
} // namespace
