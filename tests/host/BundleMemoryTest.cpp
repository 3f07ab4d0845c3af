// What one prepared instance with the host around it takes, from blocks of one sample to
// the largest a host hands out: the chains run in passes and pieces of bounded length,
// so their memory does not follow the host's block.
#include "HostTool.h"

namespace
{
struct Bundle
{
    const char* name;
    const char* path;
    long mostKilobytes;
};

// Test names show the bundle, not its bytes.
void PrintTo (const Bundle& bundle, std::ostream* out)
{
    *out << bundle.name;
}

// The BUS used to take 64 MB at 8 kHz and blocks of 65,536.
const Bundle bundles[] = {
    { "PRE", ZARVEK_PRE_BUNDLE, 45 * 1024 },
    { "BUS", ZARVEK_BUS_BUNDLE, 20 * 1024 },
};

class BundleMemory : public zarvek::test::BundleTest, public testing::WithParamInterface<Bundle> {};

TEST_P (BundleMemory, DoesNotGrowWithTheHostsBlockSize)
{
#if ZARVEK_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory and quarantine say nothing about the plug-in's own";
#endif
    struct Case
    {
        const char* rate;
        const char* block;
    };
    // The lowest rate is where a block lasts longest; 192 kHz where a second holds most samples.
    const Case cases[] = { { "48000", "1" }, { "48000", "65536" }, { "8000", "65536" }, { "192000", "65536" } };
    for (const auto& c : cases)
    {
        const auto info = zarvek::test::hostJson ({ "info", GetParam().path, "--rate", c.rate, "--block", c.block });
        EXPECT_LE (info["peakResidentKilobytes"].get<long>(), GetParam().mostKilobytes) << c.rate << " Hz, block " << c.block;
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, BundleMemory, testing::ValuesIn (bundles),
                          [] (const testing::TestParamInfo<Bundle>& info) { return std::string (info.param.name); });
} // namespace
