// The BUS whatever blocks the host sends, through the built bundle: renders at
// one sample a call, at odd and usual sizes, at long blocks, and with blocks
// longer than the host declared (which the framework cuts into calls of the
// declared size), against renders at other sizes, with the controls still and
// moving.

#include "HostTool.h"
#include "RenderComparison.h"

#include <sstream>

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

const std::string busBundle = ZARVEK_BUS_BUNDLE;
constexpr int rate = 48000;
/** The most a host's block size may move any sample. */
constexpr double tolerance = 1.0e-6;

struct BlockCase
{
    int sent;
    int declared = 0; ///< the most a call carries, as the host declares it; 0: what it sends
};

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << "blocks of " << c.sent;
    if (c.declared > 0)
        *os << " declared as " << c.declared;
}

std::vector<std::string> blockOptions (int sent, int declared = 0)
{
    std::vector<std::string> options { "--block", std::to_string (sent) };
    if (declared > 0)
        options.insert (options.end(), { "--declared-block", std::to_string (declared) });
    return options;
}

/** Settings that keep every stage of the chain working hard. */
const std::vector<std::string> busySettings { "--offline",
                                              "--param", "Bus Drive=80",
                                              "--param", "Glue=100",
                                              "--param", "Iron=150",
                                              "--param", "Console Load=100",
                                              "--param", "Console Breathe=DEEP",
                                              "--param", "Bus Alive Amount=400",
                                              "--param", "Bus Character=PUNCH",
                                              "--param", "Sweet Amount=200" };

class BusBlocks : public zarvek::test::BundleTest, public testing::WithParamInterface<BlockCase>
{
protected:
    Audio render (const std::string& name, const std::string& signal, std::vector<std::string> options)
    {
        std::vector<std::string> arguments { "render", busBundle, signal, file (name), "--separate-buffers" };
        arguments.insert (arguments.end(), options.begin(), options.end());
        EXPECT_EQ (hostJson (arguments)["nonFiniteSamples"], 0);
        return zarvek::test::readWav (file (name));
    }

    static std::vector<std::string> with (std::vector<std::string> options, const std::vector<std::string>& more)
    {
        options.insert (options.end(), more.begin(), more.end());
        return options;
    }
};

TEST_P (BusBlocks, PlayAsBlocksOf512)
{
    const auto& c = GetParam();
    struct Settings
    {
        const char* what;
        std::vector<std::string> options;
    };
    for (const auto& settings : { Settings { "the defaults", {} }, Settings { "every stage working hard, offline", busySettings } })
    {
        SCOPED_TRACE (settings.what);
        const auto reference = render ("512.wav", "music:-6:2", with (blockOptions (512), settings.options));
        const auto blocks = render ("blocks.wav", "music:-6:2", with (blockOptions (c.sent, c.declared), settings.options));
        EXPECT_LE (zarvek::test::largestDifference (reference, blocks), tolerance);
    }
}

/** Every control switched at one sample, the first where a block starts after
    0.3 s: heard there whatever the blocks, as when the host sends one sample at
    a time. (A host sends a parameter's value with the block it starts, so only
    where two renders both start a block do they hear a change at one sample.) */
TEST_P (BusBlocks, HearASwitchWhereTheHostSendsIt)
{
    constexpr int earliest = rate * 3 / 10;
    const int sent = GetParam().sent;
    const int switchAt = (earliest + sent - 1) / sent * sent;

    // Half a sample before the block that starts there: the host's clock never
    // rounds past it.
    std::ostringstream at;
    at.precision (17);
    at << (switchAt - 0.5) / rate;
    std::vector<std::string> moves;
    for (const auto* move : { "Bus Drive=10:90", "Iron=100:150", "Glue=55:100", "Output=0:-6", "Bus Character=OPEN:PUNCH",
                              "Console Breathe=OFF:DEEP", "Sweet Amount=100:200", "Console Load=50:100", "Bus Alive Amount=100:400",
                              "Sweet=On:Off" })
        moves.insert (moves.end(), { "--automate", std::string (move) + ":0@" + at.str() });

    // Half a second after it: every glide the switches start has landed.
    const std::string music = "music:-6:" + std::to_string ((switchAt + rate / 2) / static_cast<double> (rate));
    const auto reference = render ("one.wav", music, with (blockOptions (1), moves));
    const auto blocks = render ("blocks.wav", music, with (blockOptions (GetParam().sent, GetParam().declared), moves));
    EXPECT_LE (zarvek::test::largestDifference (reference, blocks), tolerance);
}

const BlockCase blockCases[] = { { 1 }, { 7 }, { 64 }, { 511 }, { 4096 }, { 4096, 511 }, { 7, 2 }, { 4096, 7 }, { 65536, 511 }, { 65536, 7 } };

std::string blockCaseName (const testing::TestParamInfo<BlockCase>& info)
{
    const auto& c = info.param;
    return "Sent" + std::to_string (c.sent) + (c.declared > 0 ? "Declared" + std::to_string (c.declared) : "");
}

INSTANTIATE_TEST_SUITE_P (HostBlocks, BusBlocks, testing::ValuesIn (blockCases), blockCaseName);

/** Every control moving over two seconds of music: ramps from the start, and
    switches on samples that whole 64-sample blocks start on. */
std::vector<std::string> everyControlMoving()
{
    const auto switchAt = [] (const char* move, int sample)
    {
        // Half a sample before it: the host's clock never rounds past it.
        std::ostringstream at;
        at.precision (17);
        at << move << ":0@" << (sample - 0.5) / rate;
        return at.str();
    };
    std::vector<std::string> moves;
    for (const auto& move : { std::string ("Bus Drive=0:100:2"), std::string ("Console Load=0:100:2"), std::string ("Iron=0:150:2"),
                              std::string ("Glue=0:100:2"), std::string ("Output=-12:12:2"), std::string ("Sweet Amount=0:200:1.5"),
                              switchAt ("Bus Character=OPEN:PUNCH", 450 * 64), switchAt ("Console Breathe=OFF:DEEP", 675 * 64),
                              switchAt ("Sweet=On:Off", 900 * 64), switchAt ("Alive=On:Off", 1050 * 64) })
        moves.insert (moves.end(), { "--automate", move });
    return moves;
}

class BusCalls : public BusBlocks
{
};

/** Automation that moves every block, as the host sends it: a block the
    framework cuts into calls of the declared size plays as the block whole. */
TEST_P (BusCalls, ABlockCutIntoCallsPlaysAsTheBlockWhole)
{
    const auto moves = everyControlMoving();
    const auto& c = GetParam();
    const auto whole = render ("whole.wav", "music:-6:2", with (blockOptions (c.sent), moves));
    const auto cut = render ("cut.wav", "music:-6:2", with (blockOptions (c.sent, c.declared), moves));
    EXPECT_LE (zarvek::test::largestDifference (whole, cut), tolerance);
}

const BlockCase cutBlocks[] = { { 4096, 511 }, { 7, 2 }, { 4096, 7 }, { 65536, 511 }, { 65536, 7 } };

INSTANTIATE_TEST_SUITE_P (HostBlocks, BusCalls, testing::ValuesIn (cutBlocks), blockCaseName);
class BusPoints : public BusBlocks
{
};

/** Every control moving, its values on the samples where they belong whatever
    blocks carry them: ramps as a point every 64 samples and the switches on
    their samples, handed over inside the calls on their own samples. One
    sample a call, long blocks whole or cut to the declared size, they play as
    blocks of 64 that bring the values on their first sample. (In calls of 7
    or 511 samples, or cut to a declared 7, points fall within 32 samples of a
    call's or a part's ends, where the client holds a continuous value back:
    the in-process table cuts its own calls for those.) */
TEST_P (BusPoints, PlayAsBlocksThatStartOnThePoints)
{
    const auto moves = everyControlMoving();
    const auto reference = render ("64.wav", "music:-6:2", with (with (blockOptions (64), { "--changes-in-process" }), moves));
    const auto& c = GetParam();
    const auto points = render ("points.wav", "music:-6:2",
                                with (with (blockOptions (c.sent, c.declared), { "--changes-at-offsets", "--points-every", "64" }), moves));
    EXPECT_LE (zarvek::test::largestDifference (reference, points), tolerance);
}

const BlockCase pointBlocks[] = { { 1 }, { 4096 }, { 4096, 511 }, { 65536, 511 } };

INSTANTIATE_TEST_SUITE_P (HostBlocks, BusPoints, testing::ValuesIn (pointBlocks), blockCaseName);
} // namespace
