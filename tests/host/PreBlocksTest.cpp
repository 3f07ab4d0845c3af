// The PRE held still whatever blocks the host sends, through the built bundle:
// renders at odd, small, usual and long blocks against one in blocks of 512.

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
} // namespace
