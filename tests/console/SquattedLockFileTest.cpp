// The user's lock file (its keyed locks and the session processes' marks) held by something
// else before any instance starts, in a shared-memory folder of the test's own: the
// instances play without their console and never wait on what holds the name; once it is
// gone their housekeeping makes the file, marks the process and opens the console, and
// the ids drawn before then are drawn again. POSIX systems only.

#include "platform/SessionObjects.h"
#include "support/ConditionWait.h"
#include "support/InProcessConsole.h"
#include "support/NearlyFullSharedMemory.h"
#include "support/SquattedName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr std::uint64_t group = 0x10cf;
constexpr std::size_t folderCapacity = 1 << 20;
constexpr const char* testNamespaceVariable = "ZARVEK_TEST_IPC_NAMESPACE";

class SquattedLockFile : public testing::TestWithParam<zarvek::test::Squatter>
{
};

TEST_P (SquattedLockFile, TheConsoleWorksSoonAfterTheNameIsFreeAgain)
{
    const auto squatter = GetParam();
    const auto outcome = zarvek::test::checkInNearlyFullSharedMemory (folderCapacity, folderCapacity, [squatter]() -> std::string
    {
        // In a folder of its own the names need no namespace, and the lock file has none.
        ::unsetenv (testNamespaceVariable);
        zarvek::test::SquattedName lockFile ("locks", squatter);
        if (! lockFile.isHeld() || zarvek::platform::sessionObjectName ("locks") != "/" + zarvek::platform::sessionObjectPrefix() + "locks")
            return "the lock file's name was not taken";

        zarvek::test::InProcessConsole console (group);
        for (int round = 0; round < 2; ++round)
            console.maintain();
        if (console.works())
            return "the console worked without its lock file";

        lockFile.release();
        return zarvek::test::waitUntil ([&]
        {
            console.maintain();
            return console.works();
        }) ? "" : "the console never worked once the name was free";
    });

    if (! outcome.ran)
        GTEST_SKIP() << "this system makes no shared-memory folder of a process's own here";
    EXPECT_EQ (outcome.signal, 0) << "ended by a signal";
    EXPECT_EQ (outcome.failure, "");
}

INSTANTIATE_TEST_SUITE_P (EverySquatter, SquattedLockFile, testing::ValuesIn (zarvek::test::squattersOfThisSystem()),
                          [] (const auto& info) { return std::string (nameOf (info.param)); });
} // namespace
