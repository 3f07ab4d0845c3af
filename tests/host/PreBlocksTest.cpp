// The PRE the same whatever blocks the host sends, through the built bundle: held still,
// renders at odd, small, usual and long blocks against one in blocks of 512; with its
// shared controls moved on the same samples, in blocks of 7, 64 and 512 against 1024.

#include "HostTool.h"
#include "RenderComparison.h"

#include <ostream>
#include <string>
#include <vector>

namespace
{
using zarvek::test::Audio;
using zarvek::test::hostJson;

const std::string preBundle = ZARVEK_PRE_BUNDLE;
/** The most a host's block size may move a sample: the model and the kernels sum in
    another order at other block sizes, a few units in the last place of the output. */
constexpr double tolerance = 2.0e-7;

struct LowCutSetting
{
    const char* what;
    std::vector<std::string> options;
};

/** Every slope, at the lowest cutoff (its poles nearest 1, where rounding grows most)
    and at the highest. */
const LowCutSetting lowCutSettings[] = {
    { "6 dB/oct at 20 Hz", { "--param", "Low Cut Enabled=On", "--param", "Low Cut Frequency=20", "--param", "Low Cut Slope=6 dB/oct" } },
    { "12 dB/oct at 20 Hz", { "--param", "Low Cut Enabled=On", "--param", "Low Cut Frequency=20", "--param", "Low Cut Slope=12 dB/oct" } },
    { "Bessel at 20 Hz",
      { "--param", "Low Cut Enabled=On", "--param", "Low Cut Frequency=20", "--param", "Low Cut Slope=Bessel 12 dB/oct" } },
    { "12 dB/oct at 100 Hz", { "--param", "Low Cut Enabled=On", "--param", "Low Cut Frequency=100" } },
    { "6 dB/oct at 400 Hz", { "--param", "Low Cut Enabled=On", "--param", "Low Cut Frequency=400", "--param", "Low Cut Slope=6 dB/oct" } },
};

void PrintTo (const LowCutSetting& setting, std::ostream* os) { *os << setting.what; }

class PreBlocks : public zarvek::test::BundleTest, public testing::WithParamInterface<LowCutSetting>
{
protected:
    Audio render (const std::string& block)
    {
        std::vector<std::string> arguments { "render", preBundle, "music:-6:2", file ("out.wav"), "--block", block };
        arguments.insert (arguments.end(), GetParam().options.begin(), GetParam().options.end());
        EXPECT_EQ (hostJson (arguments)["nonFiniteSamples"], 0);
        return zarvek::test::readWav (file ("out.wav"));
    }
};

/** Before, the low cut's recursion in single precision grew those last places into
    differences of 3.5e-5 to 5.7e-5 between blocks of 512 and of 3. */
TEST_P (PreBlocks, WithTheLowCutOnPlayAsBlocksOf512)
{
    const auto reference = render ("512");
    for (const char* block : { "3", "7", "64", "4096" })
    {
        SCOPED_TRACE (std::string ("blocks of ") + block);
        EXPECT_LE (zarvek::test::largestDifference (reference, render (block)), tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P (LowCut, PreBlocks, testing::ValuesIn (lowCutSettings),
                          [] (const auto& info) { return zarvek::test::alphanumericNameOf (info.param.what); });

/** A sample where blocks of 7, 64, 512 and 1024 all have a point land on it (a multiple
    of 7 x 64), about 0.5 s in: a continuous value's point is taken on its own sample
    only 32 samples or more inside a call, so with blocks of 7 on a call's first one. */
constexpr long long moveAt = 54 * 448;
/** A host ramp of 50 points 448 samples apart, the last where it ends: 0.47 s. */
constexpr int rampPointSpacing = 448;
constexpr long long rampLength = 50 * rampPointSpacing;

/** Headroom down to 0 dB drives the kernels 24 dB hotter: the last place in which a
    straight course within a pass and the ramp's own value may differ stays in their
    envelopes, which carry it on, raised, for the rest of the render (3e-7 to 6e-7, where
    that headroom held still differs by 1.2e-7). */
constexpr double hotHeadroomTolerance = 1.0e-6;

struct ControlMove
{
    const char* what;
    std::string name, from, to;
    long long length; ///< samples; 0 jumps
    double allowed = tolerance; ///< the largest difference of a sample
};

void PrintTo (const ControlMove& c, std::ostream* os) { *os << c.what; }

/** Headroom, texture and mix over their whole ranges' useful spans. */
const ControlMove controlMoves[] = {
    { "Headroom jump", "Headroom", "20.4", "0", 0, hotHeadroomTolerance },
    { "Headroom ramp", "Headroom", "20.4", "0", rampLength, hotHeadroomTolerance },
    { "Texture jump", "Texture", "100", "0", 0 },
    { "Texture ramp", "Texture", "100", "0", rampLength },
    { "Mix jump", "Mix", "100", "20", 0 },
    { "Mix ramp", "Mix", "100", "20", rampLength },
};

class PreControlBlocks : public zarvek::test::BundleTest, public testing::WithParamInterface<ControlMove>
{
protected:
    Audio render (const std::string& block)
    {
        const auto& c = GetParam();
        EXPECT_EQ (hostJson ({ "render", preBundle, "music:-6:1.2", file ("out.wav"), "--block", block, "--changes-at-offsets", "--points-every",
                               std::to_string (rampPointSpacing), "--param", c.name + "=" + c.from, "--automate",
                               zarvek::test::automate (c.name, c.from, c.to, moveAt, c.length) })["nonFiniteSamples"],
                   0);
        return zarvek::test::readWav (file ("out.wav"));
    }
};

/** The controls smooth each move over 30 or 40 ms whatever passes the host's blocks make.
    Before, they ran straight over each pass to where their smoothing stood at its end, and
    the mix was smoothed again per pass: blocks of 7, 64 and 512 differed from 1024 by up to
    0.0055 (headroom jump), 0.035 (headroom ramp), 0.0056 (mix jump), 0.0013 (mix ramp),
    5.0e-4 (texture jump) and 3.7e-5 (texture ramp). */
TEST_P (PreControlBlocks, PlayTheSameInBlocksOf7To1024)
{
    const auto reference = render ("1024");
    for (const char* block : { "7", "64", "512" })
    {
        SCOPED_TRACE (std::string ("blocks of ") + block);
        EXPECT_LE (zarvek::test::largestDifference (reference, render (block)), GetParam().allowed);
    }
}

INSTANTIATE_TEST_SUITE_P (Moves, PreControlBlocks, testing::ValuesIn (controlMoves),
                          [] (const auto& info) { return zarvek::test::alphanumericNameOf (info.param.what); });
} // namespace
