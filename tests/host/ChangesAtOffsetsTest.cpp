#include "HostTool.h"
#include "RenderComparison.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// Parameter changes a VST3 host hands over inside a process call, each on its own sample
// (zarvek-host render --changes-at-offsets), through both built bundles: where a change
// lands, when a change of preamp is heard, what a point on every sample costs, and that
// the sound is the sound of blocks that start where the points are.

namespace
{
using zarvek::test::Audio;
using zarvek::test::automate;
using zarvek::test::hostJson;
using zarvek::test::shareOfTheWay;
using zarvek::test::timeOf;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string busBundle = ZARVEK_BUS_BUNDLE;
constexpr int rate = 48000;
/** The most another cut of the same sound may move any sample. */
constexpr double tolerance = 1.0e-6;

class ChangesAtOffsets : public zarvek::test::BundleTest
{
protected:
    Audio render (const std::string& bundle, const std::string& signal, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", bundle, signal, file ("out.wav") };
        arguments.insert (arguments.end(), options.begin(), options.end());
        const auto report = hostJson (arguments);
        EXPECT_EQ (report["nonFiniteSamples"], 0);
        return zarvek::test::readWav (file ("out.wav"));
    }
};

/** 40 samples past one second: inside a block of 256 (sample 168) and of 1024 (sample
    936), at least 32 samples from either end of both. */
constexpr long long point = rate + 40;
/** A continuous value's point is taken on the first sample at or after it of a grid of
    32 samples counted from the start of the render (1501 x 32, 24 samples later). */
constexpr long long pointOnTheGrid = rate + 64;
const std::string tone = "sine:1000:-12:1.2";

struct Landing
{
    const char* what;
    const std::string* bundle;
    std::string change; ///< --automate
    long long expected; ///< the first sample that differs from the render without it
};

void PrintTo (const Landing& c, std::ostream* os) { *os << c.what; }

const Landing landings[] = {
    { "PRE Output on the grid after its sample", &preBundle, automate ("Output", "0", "-12", point), pointOnTheGrid },
    { "PRE Mix on the grid after its sample", &preBundle, automate ("Mix", "100", "0", point), pointOnTheGrid },
    { "PRE Bypass on its sample", &preBundle, automate ("Bypass", "Off", "On", point), point },
    // 10 samples into a block of either size, on the grid's next sample, 22 samples later.
    { "PRE Output 10 samples into a block on the 32nd", &preBundle, automate ("Output", "0", "-12", 47 * 1024 + 10), 47 * 1024 + 32 },
    // On a sample of the grid: there.
    { "PRE Output on the grid", &preBundle, automate ("Output", "0", "-12", pointOnTheGrid), pointOnTheGrid },
    { "BUS Output on the grid after its sample", &busBundle, automate ("Output", "0", "-6", point), pointOnTheGrid },
    { "BUS Bypass on its sample", &busBundle, automate ("Bypass", "Off", "On", point), point },
};

class ChangeLanding : public ChangesAtOffsets, public testing::WithParamInterface<Landing>
{
};

/** On a steady tone, the first sample a change moves is where the plug-in took it: a
    switch's on its sample, a continuous value's on the grid, whatever the blocks. Before
    the grid, a continuous value's point landed on its own sample in one block size and up
    to 31 samples later in another (as near a block's end); before the points, every change
    went from its block's first sample: 168 and 936 samples before its point. */
TEST_P (ChangeLanding, WhereItsPointIsInBlocksOf256And1024)
{
    const auto& c = GetParam();
    for (const char* block : { "256", "1024" })
    {
        SCOPED_TRACE (std::string ("blocks of ") + block);
        const auto still = render (*c.bundle, tone, { "--changes-at-offsets", "--block", block });
        const auto moved = render (*c.bundle, tone, { "--changes-at-offsets", "--block", block, "--automate", c.change });
        EXPECT_EQ (zarvek::test::firstDifferentSample (still, moved), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P (Controls, ChangeLanding, testing::ValuesIn (landings),
                          [] (const auto& info) { return zarvek::test::alphanumericNameOf (info.param.what); });

/** The latest a change of preamp may be heard half way after its point while the host
    plays in real time, where the incoming voice's priming is spread over a longer
    warm-up so that no block carries much of it. */
constexpr double realtimeLatestMs = 20.0;
constexpr double offlineLatestMs = 10.0;

struct PreampTiming
{
    int block;
    bool offline;
};

void PrintTo (const PreampTiming& c, std::ostream* os) { *os << "blocks of " << c.block << (c.offline ? ", offline" : ", realtime"); }

class PreampChangeAtItsPoint : public ChangesAtOffsets, public testing::WithParamInterface<PreampTiming>
{
};

/** A change of preamp from TR to 4K, its point inside a block: the output is the old
    character's to the bit until the point and after it (never before), and half way to the
    new one (1 ms windows) within 10 ms of it offline, 20 ms in real time. Before, delivered with the block, it was heard
    from the block's first sample on: 3.5 ms (blocks of 256) and 19.5 ms (1024) before its point. */
TEST_P (PreampChangeAtItsPoint, IsHeardAfterItsPointAndWithinTheBound)
{
    const auto& c = GetParam();
    std::vector<std::string> options { "--changes-at-offsets", "--block", std::to_string (c.block) };
    if (c.offline)
        options.push_back ("--offline");
    const auto with = [&options] (std::vector<std::string> more)
    {
        more.insert (more.begin(), options.begin(), options.end());
        return more;
    };
    const std::string music = "music:-6:1.2";
    const auto before = render (preBundle, music, with ({ "--param", "Preamp=TR" }));
    const auto after = render (preBundle, music, with ({ "--param", "Preamp=4K" }));
    const auto changed = render (preBundle, music, with ({ "--param", "Preamp=TR", "--automate", automate ("Preamp", "TR", "4K", point) }));

    const auto heard = zarvek::test::firstDifferentSample (before, changed);
    testing::Test::RecordProperty ("first heard, ms", std::to_string ((heard - point) * 1000.0 / rate));
    EXPECT_GE (heard, point);

    const size_t from = point, window = rate / 1000;
    auto halfWay = from;
    while (halfWay < from + rate / 20 && shareOfTheWay (before, after, changed, halfWay, window) <= 0.5)
        ++halfWay;
    const double halfWayMs = static_cast<double> (halfWay + window / 2 - from) * 1000.0 / rate;
    testing::Test::RecordProperty ("half way, ms", std::to_string (halfWayMs));
    EXPECT_LE (halfWayMs, c.offline ? offlineLatestMs : realtimeLatestMs);
}

INSTANTIATE_TEST_SUITE_P (BlocksAndModes, PreampChangeAtItsPoint,
                          testing::Values (PreampTiming { 256, false }, PreampTiming { 1024, false }, PreampTiming { 256, true },
                                           PreampTiming { 1024, true }),
                          [] (const auto& info) { return std::to_string (info.param.block) + (info.param.offline ? "Offline" : "Realtime"); });

struct Moves
{
    const char* what;
    const std::string* bundle;
    std::vector<std::string> automation; ///< --automate values, on samples where blocks of 64 start
};

void PrintTo (const Moves& c, std::ostream* os) { *os << c.what; }

// Ramps from 1.0 s to 1.5 s, switches and jumps 64 samples after a block of 256 and of 1024 starts.
const Moves moves[] = {
    { "PRE", &preBundle,
      { "Output=0:-12:0.5@1", "Input=0:12:0.5@1", "Headroom=20.4:0:0.5@1", "Texture=100:0:0.5@1",
        automate ("Mix", "100", "20", 46 * 1024 + 64), automate ("Preamp", "TR", "4K", 47 * 1024 + 64),
        automate ("Low Cut Slope", "6 dB/oct", "Bessel 12 dB/oct", 48 * 1024 + 64), automate ("Low Cut Enabled", "Off", "On", 48 * 1024 + 64),
        automate ("Bypass", "Off", "On", 70 * 1024 + 64) } },
    { "BUS", &busBundle,
      { "Output=0:-6:0.5@1", "Bus Drive=10:90:0.5@1", "Glue=55:100:0.5@1", automate ("Bus Character", "OPEN", "PUNCH", 47 * 1024 + 64),
        automate ("Console Breathe", "OFF", "DEEP", 48 * 1024 + 64), automate ("Bypass", "Off", "On", 70 * 1024 + 64) } },
};

class PointsInsideBlocks : public ChangesAtOffsets, public testing::WithParamInterface<Moves>
{
protected:
    std::vector<std::string> automation() const
    {
        std::vector<std::string> options;
        for (const auto& move : GetParam().automation)
            options.insert (options.end(), { "--automate", move });
        return options;
    }
};

/** Points every 64 samples inside blocks of 256 and 1024 sound as blocks of 64 that each
    bring their values on their first sample, realtime and offline. */
TEST_P (PointsInsideBlocks, SoundAsBlocksStartingOnThePoints)
{
    const std::string music = "music:-6:1.6";
    for (const bool offline : { false, true })
    {
        auto options = automation();
        if (offline)
            options.push_back ("--offline");
        auto startingBlocks = options;
        startingBlocks.insert (startingBlocks.end(), { "--changes-in-process", "--block", "64" });
        const auto reference = render (*GetParam().bundle, music, startingBlocks);

        for (const char* block : { "256", "1024" })
        {
            SCOPED_TRACE (std::string (offline ? "offline" : "realtime") + ", blocks of " + block);
            auto atOffsets = options;
            atOffsets.insert (atOffsets.end(), { "--changes-at-offsets", "--points-every", "64", "--block", block });
            EXPECT_LE (zarvek::test::largestDifference (reference, render (*GetParam().bundle, music, atOffsets)), tolerance);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, PointsInsideBlocks, testing::ValuesIn (moves), [] (const auto& info) { return std::string (info.param.what); });

struct Crowd
{
    const char* what;
    const std::string* bundle;
    std::vector<std::string> ramps;   ///< continuous controls "NAME=HELD:FROM:TO", each ramped from 0.5 s to 1.5 s
    std::string toggled;              ///< a switch turned every 4 samples over a quarter of that second
};

void PrintTo (const Crowd& c, std::ostream* os) { *os << c.what; }

const Crowd crowds[] = {
    { "PRE", &preBundle,
      { "Input=0:-24:24", "Headroom=20.4:0:24", "Texture=100:0:150", "Mix=100:0:100", "Output=0:-24:12", "Low Cut Frequency=50:20:400" }, "Alive" },
    { "BUS", &busBundle,
      { "Bus Drive=10:0:100", "Console Load=50:0:100", "Iron=100:0:150", "Glue=55:0:100", "Output=0:-12:12", "Sweet Amount=100:0:200" }, "Sweet" },
};

class PointOnEverySample : public ChangesAtOffsets, public testing::WithParamInterface<Crowd>
{
protected:
    /** Every lane in a file: the switch's thousands of moves do not fit a command line. */
    std::string automationFile (bool withToggles)
    {
        const auto path = file ("points.txt");
        std::ofstream lanes (path);
        // Held, then a jump to the ramp's start: a point on its first sample whatever the
        // spacing, so that both hosts' parts start there.
        for (const auto& ramp : GetParam().ramps)
        {
            const auto equals = ramp.find ('='), held = ramp.find (':');
            const auto value = ramp.substr (equals + 1, held - equals - 1);
            lanes << ramp.substr (0, equals) << "=" << value << ":" << value << ":0@0;" << ramp.substr (held + 1) << ":1@0.5\n";
        }
        if (withToggles)
        {
            constexpr long long every = 4, from = rate / 2, to = from + rate / 4;
            lanes << GetParam().toggled << "=";
            for (long long sample = from; sample < to; sample += every)
            {
                const bool on = (sample / every) % 2 == 0;
                lanes << (sample > from ? ";" : "") << (on ? "Off:On" : "On:Off") << ":0@" << timeOf (sample);
            }
            lanes << "\n";
        }
        return path;
    }
};

/** A host that sends a point on every sample of every continuous control costs no more
    than one that sends one every 32 samples: the parts are the same, and so is the sound.
    With a switch turned every 4 samples beside them (a part each), the sound stays finite
    and the process calls allocate nothing. */
TEST_P (PointOnEverySample, CostsAPartPer32SamplesAndRendersFinite)
{
    const std::string music = "music:-6:2";
    const auto ramps = automationFile (false);
    const auto every32 = render (*GetParam().bundle, music, { "--changes-at-offsets", "--block", "1024", "--points-every", "32", "--automation", ramps });
    const auto everySample = render (*GetParam().bundle, music, { "--changes-at-offsets", "--block", "1024", "--points-every", "1", "--automation", ramps });
    EXPECT_EQ (zarvek::test::firstDifferentSample (every32, everySample), -1);

    const auto report = hostJson ({ "render", *GetParam().bundle, music, file ("toggled.wav"), "--changes-at-offsets", "--block", "1024",
                                    "--points-every", "1", "--automation", automationFile (true), "--count-allocations" });
    EXPECT_EQ (report["nonFiniteSamples"], 0);
    EXPECT_EQ (report["allocations"], 0);
    EXPECT_EQ (report["frees"], 0);
}

INSTANTIATE_TEST_SUITE_P (Bundles, PointOnEverySample, testing::ValuesIn (crowds), [] (const auto& info) { return std::string (info.param.what); });

struct PointInCalls
{
    const char* name;
    const std::string* bundle;
    int rate;
    std::string move;     ///< a lane NAME=FROM:TO:SECONDS, its start added per render
    int pointsEvery;      ///< a ramp's points this many samples apart
    double allowed;       ///< the largest difference of a sample: 0 for the BUS
};

void PrintTo (const PointInCalls& c, std::ostream* os) { *os << c.name; }

/** The PRE's models and kernels sum in another order in other passes: a few units in
    the last place. */
constexpr double preRounding = 2.0e-7;
/** Input at +12 dB and more plays the PRE up to four times louder, and its last place with it:
    held still there, blocks of 100 and 512 differ by 2.4e-7. */
constexpr double loudRounding = 4.0e-7;

const PointInCalls pointsInCalls[] = {
    { "BusDriveJump", &busBundle, 48000, "Bus Drive=10:90:0", 64, 0.0 },
    { "BusOutputJump", &busBundle, 48000, "Output=0:-6:0", 64, 0.0 },
    { "BusIronJumpAt96kHz", &busBundle, 96000, "Iron=100:150:0", 64, 0.0 },
    { "BusGlueRampEvery64At44kHz", &busBundle, 44100, "Glue=55:100:0.2", 64, 0.0 },
    { "BusDriveRampEverySampleAt96kHz", &busBundle, 96000, "Bus Drive=10:90:0.1", 1, 0.0 },
    { "BusCharacterSwitch", &busBundle, 48000, "Bus Character=OPEN:PUNCH:0", 64, 0.0 },
    { "PreInputJump", &preBundle, 48000, "Input=0:6:0", 64, preRounding },
    { "PreOutputJump", &preBundle, 48000, "Output=0:-12:0", 64, preRounding },
    { "PreMixJumpAt96kHz", &preBundle, 96000, "Mix=100:30:0", 64, preRounding },
    { "PreTextureJump", &preBundle, 48000, "Texture=100:0:0", 64, preRounding },
    { "PrePreampSwitch", &preBundle, 48000, "Preamp=TR:4K:0", 64, preRounding },
    { "PreInputRampEverySampleAt44kHz", &preBundle, 44100, "Input=0:12:0.2", 1, preRounding },
    { "PreInputJumpAbove12dB", &preBundle, 48000, "Input=12:24:0", 64, loudRounding },
    { "PreInputRampAcross12dBEverySampleAt44kHz", &preBundle, 44100, "Input=6:18:0.3", 1, preRounding },
    { "PreHeadroomJump", &preBundle, 48000, "Headroom=20:0:0", 64, preRounding },
};

class PointsInCalls : public ChangesAtOffsets, public testing::WithParamInterface<PointInCalls>
{
};

/** A jump, a switch or a ramp sent as points, from 1 or 31 samples into a call of 1000:
    blocks of 1000, 1024 and 100 render as blocks of 512, the BUS to the bit, the PRE
    within rounding. Before, a continuous value's point landed on its sample or up to 31
    samples later depending on where the host's call began: Bus Drive, Output and Iron
    jumps 1 to 13 samples into a call differed by up to 2.8e-2 between blocks of 512 and
    1000, BUS ramps as points by up to 6.1e-4; the PRE's Input jump by 3.7e-2, above
    +12 dB by 0.22 (its heat drawn straight over each pass), its Headroom jump by 6.7e-7
    (each pass's course drawn straight between its ends, which hot kernels raised). */
TEST_P (PointsInCalls, RenderAsInBlocksOf512)
{
    const auto& c = GetParam();
    for (const int intoCall : { 1, 31 })
    {
        const long long at = c.rate / 2 - c.rate / 2 % 1000 + intoCall;
        const auto lane = c.move + "@" + zarvek::test::timeOf (at, c.rate);
        const auto renderIn = [&] (int block)
        {
            return render (*c.bundle, "music:-6:0.8",
                           { "--rate", std::to_string (c.rate), "--changes-at-offsets", "--points-every", std::to_string (c.pointsEvery),
                             "--block", std::to_string (block), "--automate", lane });
        };
        const auto reference = renderIn (512);
        for (const int block : { 1000, 1024, 100 })
        {
            SCOPED_TRACE (std::to_string (intoCall) + " samples into a call, blocks of " + std::to_string (block));
            EXPECT_LE (zarvek::test::largestDifference (reference, renderIn (block)), c.allowed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Moves, PointsInCalls, testing::ValuesIn (pointsInCalls), [] (const auto& info) { return std::string (info.param.name); });
} // namespace
