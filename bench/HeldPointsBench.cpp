// What a host costs that sends switches, choices and Bypass again on every sample at the
// value they hold: each built bundle renders a programme through zarvek-host in blocks of
// 512 at 48 kHz, its lanes held, once with one point per lane and once with a point on
// every sample (--points-every 1 --unchanged-points). The split of a process call follows
// the host's points, and lives in the plug-in client, so only a host reaches it.
//
// Prints the seconds spent inside the plug-in's process calls (zarvek-host's own figure,
// which leaves out what making the points costs the host) for the two renders, the median
// of a few runs each, and their ratio. Goal: at most 1.2 times the single points.

#include "Median.h"
#include "Ratios.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace zarvek::bench;

constexpr double goal = 1.2;
constexpr int numRuns = 5;
constexpr int seconds = 20;

struct Bundle
{
    const char* name;
    const char* path;
    std::vector<std::string> lanes; ///< --automate, each held at one value throughout
};

const Bundle bundles[] = {
    { "PRE", ZARVEK_PRE_BUNDLE, { "Preamp=TR:TR:0", "Alive=On:On:0", "Low Cut Slope=6 dB/oct:6 dB/oct:0", "Bypass=Off:Off:0" } },
    { "BUS", ZARVEK_BUS_BUNDLE, { "Bus Character=IRON:IRON:0", "Sweet=Off:Off:0", "Bypass=Off:Off:0" } },
};

std::string quoted (const std::string& text) { return "'" + text + "'"; }

/** The seconds inside the plug-in's process calls of one render; exits the bench when the host fails. */
double render (const Bundle& bundle, bool everySample)
{
    std::string command = quoted (ZARVEK_HOST) + " render " + quoted (bundle.path) + " music:-6:" + std::to_string (seconds) + " "
                          + quoted (ZARVEK_BENCH_OUTPUT) + " --changes-at-offsets --block 512";
    for (const auto& lane : bundle.lanes)
        command += " --automate " + quoted (lane);
    if (everySample)
        command += " --points-every 1 --unchanged-points";

    std::string report;
    if (std::FILE* host = popen (command.c_str(), "r"))
    {
        char line[4096];
        while (std::fgets (line, sizeof (line), host) != nullptr)
            report += line;
        if (pclose (host) == 0)
            return nlohmann::json::parse (report).at ("secondsInProcessCalls").get<double>();
    }
    std::fprintf (stderr, "zarvek-host failed: %s\n%s\n", command.c_str(), report.c_str());
    std::exit (1);
}

double processing (const Bundle& bundle, bool everySample)
{
    std::vector<double> runs;
    for (int run = 0; run < numRuns; ++run)
        runs.push_back (render (bundle, everySample));
    return median (runs);
}
} // namespace

int main()
{
    std::printf ("%-4s %14s %14s %8s %8s\n", "", "points once s", "every sample s", "ratio", "goal");
    for (const auto& bundle : bundles)
    {
        const double once = processing (bundle, false);
        const double everySample = processing (bundle, true);
        const double ratio = everySample / once;
        std::printf ("%-4s %14.3f %14.3f %8.3f %8s\n", bundle.name, once, everySample, ratio, "<= 1.2");
        const std::string what = std::string (bundle.name) + " held points on every sample / once";
        recordRatio (what.c_str(), "<= 1.2", ratio, ratio <= goal, "");
    }
    return 0;
}
