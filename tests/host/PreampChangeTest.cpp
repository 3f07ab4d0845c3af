#include "HostTool.h"
#include "RenderComparison.h"
#include "tools/wav/HighBand.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// A change of preamp through the built bundle: heard within 10 ms of its request
// offline and at ECO, within 20 ms in realtime where a model must be primed (its
// work spread over a longer warm-up, so that no block carries much of it), at
// every block size; the same whatever blocks the host sends; and followed however
// fast the host's automation changes it, without a click.

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;
using zarvek::test::shareOfTheWay;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
const std::string music = "music:-6:2";
constexpr double rate = 48000.0;
/** On a block boundary of every block size below (73728 samples). */
constexpr double changeSeconds = 1.536;
constexpr const char* labels[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };

/** How the host renders: offline or in realtime, and the quality that plays then. */
struct Mode
{
    const char* name;
    std::vector<std::string> options;
    double heardWithinMs; ///< where the change must be half way to the new character
};

const Mode offlineHigh { "OfflineHigh", { "--offline" }, 10.0 };
const Mode offlineNormal { "OfflineNormal", { "--offline", "--param", "Bounce Quality=NORMAL" }, 10.0 };
const Mode realtimeEco { "RealtimeEco", { "--param", "Eco Quality=On" }, 10.0 };
const Mode realtimeNormal { "RealtimeNormal", {}, 20.0 };
const Mode realtimeHigh { "RealtimeHigh", { "--param", "Realtime Neural Quality=HIGH" }, 20.0 };

/** The RMS of y - b over the window against b's own, in dB. */
double residualDb (const Audio& b, const Audio& y, size_t from, size_t n)
{
    double residual = 0.0, level = 0.0;
    for (size_t c = 0; c < y.channels.size(); ++c)
        for (size_t i = from; i < from + n; ++i)
        {
            residual += std::pow (y.channels[c][i] - b.channels[c][i], 2.0);
            level += std::pow (b.channels[c][i], 2.0);
        }
    return 10.0 * std::log10 (std::max (residual, 1.0e-30) / level);
}

size_t samplesIn (double seconds) { return static_cast<size_t> (std::lround (seconds * rate)); }

/** What a change from a to b renders as y, the change requested at `change`. */
struct ChangeFigures
{
    double beforeShare; ///< over the 4 ms before the request: 0 when nothing changed early
    double halfWayMs;   ///< the middle of the first 1 ms window more than half way to b
    double residualDb;  ///< y against b from 2 ms after the bound, over 18 ms
};

ChangeFigures measureChange (const Audio& a, const Audio& b, const Audio& y, size_t change, double boundMs)
{
    const size_t window = samplesIn (0.001);
    ChangeFigures f {};
    f.beforeShare = shareOfTheWay (a, b, y, change - 4 * window, 4 * window);
    size_t halfWay = change;
    while (halfWay < change + samplesIn (0.05) && shareOfTheWay (a, b, y, halfWay, window) <= 0.5)
        ++halfWay;
    f.halfWayMs = static_cast<double> (halfWay + window / 2 - change) / rate * 1000.0;
    f.residualDb = residualDb (b, y, change + samplesIn ((boundMs + 2.0) / 1000.0), samplesIn (0.018));
    return f;
}

/** Before, realtime or offline, the incoming character was half way 9.5 ms after its
    request; at ECO up to 14.9 ms (RED -> 12), where it also stayed up to -39 dB from a
    still render of the new character from 12 ms on (TR -> 4K), and NORMAL's GR -> 73
    -44 dB: the new kernel started without the memories it keeps (its DC blocker, its
    envelopes' releases). */
constexpr double residualLimitDb = -45.0;

std::vector<std::string> withMode (std::vector<std::string> arguments, const Mode& mode, const std::string& block)
{
    arguments.insert (arguments.end(), { "--block", block });
    arguments.insert (arguments.end(), mode.options.begin(), mode.options.end());
    return arguments;
}

struct Timing
{
    Mode mode;
    int block;
    const char* from = "TR";
    const char* to = "4K";
};

void PrintTo (const Timing& t, std::ostream* os) { *os << t.mode.name << ", blocks of " << t.block << ", " << t.from << " -> " << t.to; }

/** TR and 4K: two characters whose models differ most from rest (unprimed, the new one's
    first milliseconds stray as far as -12 dB from its sound). GR -> 73 at NORMAL: 73's
    kernel plays three quarters of its sound. */
const Timing timings[] = {
    { offlineHigh, 64 },     { offlineHigh, 256 },     { offlineHigh, 512 },     { offlineHigh, 2048 },
    { realtimeNormal, 64 },  { realtimeNormal, 256 },  { realtimeNormal, 512 },  { realtimeNormal, 2048 },
    { realtimeHigh, 64 },    { realtimeHigh, 256 },    { realtimeHigh, 512 },    { realtimeHigh, 2048 },
    { realtimeEco, 64 },     { realtimeEco, 2048 },    { realtimeNormal, 512, "GR", "73" }, { offlineNormal, 512, "GR", "73" },
};

class PreampChangeTiming : public zarvek::test::BundleTest, public testing::WithParamInterface<Timing>
{
protected:
    Audio render (const std::string& name, const std::vector<std::string>& options)
    {
        auto arguments = withMode ({ "render", preBundle, music, file (name) }, GetParam().mode, std::to_string (GetParam().block));
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** The change is requested on a block's first sample. The output follows the old
    character until then, is half way to the new one (1 ms windows) within the
    bound, and from 2 ms after it plays the new character as if it had played all
    along, primed from the input before the change (from its still render at this
    change: TR -> 4K -72 to -78 dB, GR -> 73 -60 dB; -20 dB unprimed). */
TEST_P (PreampChangeTiming, TheNewCharacterIsHeardWithinItsBound)
{
    const auto& t = GetParam();
    const auto a = render ("a.wav", { "--param", std::string ("Preamp=") + t.from });
    const auto b = render ("b.wav", { "--param", std::string ("Preamp=") + t.to });
    const auto y = render ("y.wav", { "--automate", std::string ("Preamp=") + t.from + ":" + t.to + ":0@" + std::to_string (changeSeconds) });

    const auto f = measureChange (a, b, y, samplesIn (changeSeconds), t.mode.heardWithinMs);
    testing::Test::RecordProperty ("half way, ms", std::to_string (f.halfWayMs));
    testing::Test::RecordProperty ("residual after the bound, dB", std::to_string (f.residualDb));
    EXPECT_NEAR (f.beforeShare, 0.0, 1.0e-6);
    EXPECT_LE (f.halfWayMs, t.mode.heardWithinMs);
    EXPECT_LT (f.residualDb, residualLimitDb);
}

INSTANTIATE_TEST_SUITE_P (BlocksAndModes, PreampChangeTiming, testing::ValuesIn (timings),
                          [] (const auto& info)
                          {
                              const auto& t = info.param;
                              return std::string (t.mode.name) + std::to_string (t.block) + (t.from == std::string ("TR") ? "" : t.from)
                                     + (t.to == std::string ("4K") ? "" : t.to);
                          });

/** At ECO the kernels play alone, and on this program two characters can sound as
    close as -55 dB: the incoming kernel must be level with its own sound within less
    by the time it is heard. From each character to every other, realtime: half way
    within 10 ms and -45 dB from a still render of the new character from 12 ms on. */
class PreampChangeAtEco : public zarvek::test::BundleTest, public testing::WithParamInterface<int>
{
protected:
    Audio render (const std::string& name, const std::vector<std::string>& options)
    {
        auto arguments = withMode ({ "render", preBundle, music, file (name) }, realtimeEco, "512");
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

TEST_P (PreampChangeAtEco, ReachesEveryOtherCharacterOnTime)
{
    const std::string from = labels[GetParam()];
    const auto a = render ("a.wav", { "--param", "Preamp=" + from });
    for (const std::string to : labels)
    {
        if (to == from)
            continue;
        SCOPED_TRACE (from + " -> " + to);
        const auto b = render ("b.wav", { "--param", "Preamp=" + to });
        const auto y = render ("y.wav", { "--automate", "Preamp=" + from + ":" + to + ":0@" + std::to_string (changeSeconds) });
        const auto f = measureChange (a, b, y, samplesIn (changeSeconds), realtimeEco.heardWithinMs);
        testing::Test::RecordProperty ("to " + to + ", half way, ms", std::to_string (f.halfWayMs));
        testing::Test::RecordProperty ("to " + to + ", residual from 12 ms, dB", std::to_string (f.residualDb));
        EXPECT_NEAR (f.beforeShare, 0.0, 1.0e-6);
        EXPECT_LE (f.halfWayMs, realtimeEco.heardWithinMs);
        EXPECT_LT (f.residualDb, residualLimitDb);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPair, PreampChangeAtEco, testing::Range (0, 8),
                          [] (const auto& info) { return std::string ("From") + (info.param == 0 ? "Twelve" : labels[info.param]); });

struct BlockMode
{
    Mode mode;
};

void PrintTo (const BlockMode& m, std::ostream* os) { *os << m.mode.name; }

class PreampChangeBlocks : public zarvek::test::BundleTest, public testing::WithParamInterface<BlockMode>
{
};

/** The incoming voice is primed the same whatever blocks the host sends, the work
    spread over the passes or not: a change on a sample where blocks of 7, 64, 512
    and 1024 all begin renders as in blocks of 512. */
TEST_P (PreampChangeBlocks, RenderTheSameInAnyBlocks)
{
    constexpr double everyBlockStarts = 71680.0 / rate; // 7 x 512 x 20 samples
    const std::string automation = "Preamp=TR:4K:0@" + std::to_string (everyBlockStarts);
    const auto render = [&] (const char* block)
    {
        hostJson (withMode ({ "render", preBundle, music, file ("out.wav"), "--automate", automation }, GetParam().mode, block));
        return zarvek::test::readWav (file ("out.wav"));
    };
    const auto reference = render ("512");
    for (const char* block : { "7", "64", "1024" })
    {
        SCOPED_TRACE (std::string ("blocks of ") + block);
        EXPECT_LE (zarvek::test::largestDifference (reference, render (block)), 1.0e-6);
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, PreampChangeBlocks, testing::Values (BlockMode { realtimeNormal }, BlockMode { realtimeHigh }, BlockMode { offlineHigh }),
                          [] (const auto& info) { return std::string (info.param.mode.name); });

class PreampChangeAutomation : public zarvek::test::BundleTest, public testing::WithParamInterface<BlockMode>
{
protected:
    Audio render (const std::string& input, const std::string& name, const std::vector<std::string>& options, const std::string& block = "480")
    {
        auto arguments = withMode ({ "render", preBundle, input, file (name) }, GetParam().mode, block);
        arguments.insert (arguments.end(), options.begin(), options.end());
        hostJson (arguments);
        return zarvek::test::readWav (file (name));
    }
};

/** The host's automation alternating TR and 4K every 50 ms (blocks of 480, so every
    change lands on a block) plays each: from the bound into every stretch the output
    has gone more than 90 % of the way from the character before to the one asked for.
    Before, no change was heard: the render equalled a still render of the first to
    the bit. And the changes do not click: on a 100 Hz tone the loudest millisecond
    above 6 kHz stays within 10 dB of the louder still character's, or below -80 dBFS. */
TEST_P (PreampChangeAutomation, AlternatingEveryFiftyMillisecondsPlaysEachCharacter)
{
    constexpr double stretch = 0.05, seconds = 1.0;
    const double bound = GetParam().mode.heardWithinMs / 1000.0;
    std::vector<std::string> alternating;
    for (int k = 0; k * stretch < seconds; ++k)
    {
        const bool toAfter = k % 2 == 0;
        alternating.insert (alternating.end(),
                            { "--automate", std::string ("Preamp=") + (toAfter ? "TR:4K" : "4K:TR") + ":0@" + std::to_string (k * stretch) });
    }

    const std::string program = "music:-6:" + std::to_string (seconds);
    const auto stillAfter = render (program, "after.wav", { "--param", "Preamp=4K" });
    const auto stillBefore = render (program, "before.wav", { "--param", "Preamp=TR" });
    const auto moving = render (program, "moving.wav", alternating);

    for (int k = 1; k * stretch < seconds; ++k)
    {
        const bool toAfter = k % 2 == 0;
        const auto from = samplesIn (k * stretch + bound), length = samplesIn (stretch - bound);
        const double share = toAfter ? shareOfTheWay (stillBefore, stillAfter, moving, from, length)
                                     : shareOfTheWay (stillAfter, stillBefore, moving, from, length);
        EXPECT_GT (share, 0.9) << "stretch " << k << " to " << (toAfter ? "4K" : "TR");
    }

    const std::string tone = "sine:100:-12:" + std::to_string (seconds);
    const double stillDb = std::max (zarvek::tools::loudestHighBandDb (render (tone, "after.wav", { "--param", "Preamp=4K" }), 0.1, 0.001),
                                     zarvek::tools::loudestHighBandDb (render (tone, "before.wav", { "--param", "Preamp=TR" }), 0.1, 0.001));
    const double movingDb = zarvek::tools::loudestHighBandDb (render (tone, "moving.wav", alternating), 0.1, 0.001);
    testing::Test::RecordProperty ("still above 6 kHz, dBFS", std::to_string (stillDb));
    testing::Test::RecordProperty ("alternating above 6 kHz, dBFS", std::to_string (movingDb));
    EXPECT_LE (movingDb, std::max (stillDb + 10.0, -80.0)) << "still: " << stillDb << " dBFS";
}

/** A request during a change's warm-up starts the newest choice afresh, so a host
    that asks for 4K and, 5 ms on, for GR never lets 4K be heard: the output stays
    TR's to the bit for 10 ms after the first request (the shortest warm-up after the
    second), then plays GR within the bound after the second request, without a
    click. Blocks of 240 (5 ms), so that both requests land on a block. */
TEST_P (PreampChangeAutomation, ARequestDuringAChangeIsFollowed)
{
    constexpr double first = 1.535, second = 1.540;
    const std::string block = "240";
    const double bound = GetParam().mode.heardWithinMs / 1000.0;
    const std::vector<std::string> requests { "--automate", "Preamp=TR:4K:0@" + std::to_string (first),
                                              "--automate", "Preamp=4K:GR:0@" + std::to_string (second) };
    const auto before = render (music, "before.wav", { "--param", "Preamp=TR" }, block);
    const auto after = render (music, "after.wav", { "--param", "Preamp=GR" }, block);
    const auto moving = render (music, "moving.wav", requests, block);

    const int firstChange = zarvek::test::firstDifferentSample (before, moving);
    EXPECT_GE (firstChange, static_cast<int> (samplesIn (first + 0.010)));
    EXPECT_LT (residualDb (after, moving, samplesIn (second + bound + 0.002), samplesIn (0.018)), residualLimitDb);

    const std::string tone = "sine:100:-12:2";
    const double stillDb = std::max (zarvek::tools::loudestHighBandDb (render (tone, "after.wav", { "--param", "Preamp=GR" }, block), 1.0, 0.001),
                                     zarvek::tools::loudestHighBandDb (render (tone, "before.wav", { "--param", "Preamp=TR" }, block), 1.0, 0.001));
    EXPECT_LE (zarvek::tools::loudestHighBandDb (render (tone, "moving.wav", requests, block), 1.0, 0.001), std::max (stillDb + 10.0, -80.0));
}

INSTANTIATE_TEST_SUITE_P (Modes, PreampChangeAutomation,
                          testing::Values (BlockMode { realtimeNormal }, BlockMode { realtimeHigh }, BlockMode { offlineHigh }),
                          [] (const auto& info) { return std::string (info.param.mode.name); });
} // namespace
