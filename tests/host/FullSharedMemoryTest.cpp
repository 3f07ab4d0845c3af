// Both bundles rendered on a machine whose shared memory is nearly full (0 to 128 KB left of
// a memory file system mounted over /dev/shm for zarvek-host alone): the host never dies of
// a signal, and each plug-in plays without its console exactly as it plays with room for it.

#include "HostTool.h"
#include "support/NearlyFullSharedMemory.h"

namespace
{
// Room for every console object many times over; the filler decides what is left.
constexpr std::size_t folderCapacity = 512 * 1024;
constexpr std::size_t largestFree = 128 * 1024;
constexpr std::size_t freeStep = 16 * 1024;
constexpr const char* input = "music:-12:0.5";

struct Bundle
{
    const char* name;
    const char* path;
};

void PrintTo (const Bundle& bundle, std::ostream* os) { *os << bundle.name; }

class NearlyFullSharedMemory : public zarvek::test::BundleTest, public testing::WithParamInterface<Bundle>
{
protected:
    zarvek::test::CommandResult renderWith (std::size_t freeBytes, const std::string& output)
    {
        return zarvek::test::runCommand ({ ZARVEK_NEARLY_FULL_SHM, std::to_string (folderCapacity), std::to_string (freeBytes), ZARVEK_HOST,
                                           "render", GetParam().path, input, output });
    }
};

TEST_P (NearlyFullSharedMemory, TheHostRendersWithoutASignalAndThePluginPlaysAsWithRoom)
{
    const auto roomy = renderWith (folderCapacity, file ("roomy.wav"));
    if (roomy.exitCode == zarvek::test::noPrivateSharedMemory)
        GTEST_SKIP() << "this system makes no shared-memory folder of a process's own here";
    ASSERT_EQ (roomy.exitCode, 0) << roomy.err;
    const auto expected = zarvek::test::readWav (file ("roomy.wav"));

    for (std::size_t freeBytes = 0; freeBytes <= largestFree; freeBytes += freeStep)
    {
        SCOPED_TRACE (std::to_string (freeBytes / 1024) + " KB free");
        const auto result = renderWith (freeBytes, file ("full.wav"));
        ASSERT_EQ (result.exitCode, 0) << "128 + a signal's number when one ended it\n" << result.err;
        const auto rendered = zarvek::test::readWav (file ("full.wav"));
        EXPECT_TRUE (rendered.channels == expected.channels);
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, NearlyFullSharedMemory,
                          testing::Values (Bundle { "Pre", ZARVEK_PRE_BUNDLE }, Bundle { "Bus", ZARVEK_BUS_BUNDLE }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
