/*
 * Checks the ids that mark slot owners and consoles, the tests for whether an owner's process
 * still runs, and the text form of a group id. An instance id joins the session process id in its
 * upper 32 bits with a random lower half, so others can tell from the id alone whose process to
 * look at. Some values are reserved as marks for slots, and neither generator may return them.
 */
#include "console/InstanceIds.h"
#include "console/SegmentLayouts.h"
#include "platform/Process.h"
#include "support/EndedProcess.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
using namespace zarvek::console;

TEST (InstanceIds, CarryTheSessionProcessIdAndANonZeroRandomHalf)
{
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 10000; ++i)
    {
        const auto id = makeInstanceId();
        ASSERT_EQ (processIdOf (id), zarvek::platform::sessionProcessId());
        // The cast keeps the lower 32 bits, the random half.
        ASSERT_NE (static_cast<std::uint32_t> (id), 0u);
        ASSERT_NE (id, layout::claimingOwner);
        seen.insert (id);
    }
    // Tolerates up to nine repeats among 10000 ids, since random halves may collide; a generator
    // stuck on a few values would still fail.
    EXPECT_GT (seen.size(), 9990u);
}

TEST (InstanceIds, DifferBetweenThreads)
{
    std::uint64_t fromOther = 0;
    std::thread other ([&] { fromOther = makeInstanceId(); });
    // Joining before the comparison makes the other thread's write to fromOther visible here.
    other.join();
    EXPECT_NE (fromOther, makeInstanceId());
}

TEST (InstanceIds, GroupsAreNeverZeroOrAllOnes)
{
    for (int i = 0; i < 10000; ++i)
    {
        const auto group = makeConsoleGroupId();
        ASSERT_NE (group, 0u);
        ASSERT_NE (group, layout::claimingOwner);
    }
}

TEST (ProcessLiveness, TellsRunningEndedAndImpossibleProcesses)
{
    const zarvek::test::ZombieProcess zombie;

    EXPECT_TRUE (isProcessAlive (zarvek::platform::sessionProcessId()));
    EXPECT_TRUE (isProcessAlive (zarvek::test::livingProcessId()));
    EXPECT_FALSE (isProcessAlive (zombie.id())) << "a zombie has ended";
    EXPECT_FALSE (isProcessAlive (zarvek::test::endedProcessId()));
    EXPECT_FALSE (isProcessAlive (0));
    EXPECT_FALSE (isProcessAlive (0xFFFFFFFFu)) << "not a process id; must not reach kill(-1)";
    // As a signed 32-bit process id this is negative, which kill() would take for a process group.
    EXPECT_FALSE (isProcessAlive (0x80000000u));
}

TEST (ProcessLiveness, OwnersOfThisProcessAreNeverTestedAsEnded)
{
    // Ended is not simply the opposite of alive: the free and claiming marks name no running
    // process, yet must not count as owners that have ended.
    EXPECT_FALSE (ownerProcessHasEnded (makeInstanceId()));
    EXPECT_FALSE (ownerProcessHasEnded (layout::freeOwner));
    EXPECT_FALSE (ownerProcessHasEnded (layout::claimingOwner));
    EXPECT_TRUE (ownerProcessHasEnded (zarvek::test::ownerIdIn (zarvek::test::endedProcessId())));
}
} // namespace

namespace
{
TEST (ConsoleGroupText, IsLowerCaseHexadecimalWithoutLeadingZeros)
{
    using zarvek::console::consoleGroupText;
    EXPECT_EQ (consoleGroupText (0), "0");
    EXPECT_EQ (consoleGroupText (0x1f), "1f");
    EXPECT_EQ (consoleGroupText (0x0badcafe), "badcafe");
    EXPECT_EQ (consoleGroupText (0xfedcba9876543210ull), "fedcba9876543210");
}

TEST (ConsoleGroupText, ReadsOnlyWholeGroupIds)
{
    // Reading is more lenient than writing: capitals and leading zeros are accepted, so "00ff"
    // gives 0xff. Signs, spaces and a 0x prefix are refused, as is the empty text. Sixteen digits
    // fill 64 bits; the last row has seventeen and stands for 2 to the power of 64, which must be
    // refused rather than wrap to 0.
    struct Case { const char* text; std::optional<std::uint64_t> group; };
    const Case cases[] = {
        { "0", 0 }, { "1f", 0x1f }, { "1F", 0x1f }, { "00ff", 0xff },
        { "ffffffffffffffff", ~0ull }, { "FEDCBA9876543210", 0xfedcba9876543210ull },
        { "", std::nullopt }, { "1g", std::nullopt }, { "0x1f", std::nullopt }, { " 1f", std::nullopt },
        { "1f ", std::nullopt }, { "-1", std::nullopt }, { "+1", std::nullopt }, { "10000000000000000", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zarvek::console::parseConsoleGroupText (c.text), c.group) << '"' << c.text << '"';
}
} // namespace
