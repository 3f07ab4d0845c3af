// What only POSIX systems' session process ids do: they mean the same to processes in
// different PID namespaces that share the session's shared memory, a child forked without a
// new program draws its own, and a mark follows the lock file's name should it be removed.
#include "platform/Process.h"
#include "platform/SessionObjects.h"
#include "support/ChildProcess.h"
#include "support/ConditionWait.h"
#include "support/ForkedChild.h"
#include "support/NearlyFullSharedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using zarvek::platform::isSessionProcessAlive;
using zarvek::platform::sessionProcessId;
using zarvek::test::askForkedChild;

constexpr auto replyTimeout = std::chrono::seconds (30);

TEST (SessionProcess, AForkedChildDrawsAnIdOfItsOwnAndSeesItsParentAlive)
{
    const auto parent = sessionProcessId();
    struct Seen
    {
        std::uint32_t own;
        bool parentAlive;
    };
    const auto seen = askForkedChild<Seen> ([parent] { return Seen { sessionProcessId(), isSessionProcessAlive (parent) }; });

    EXPECT_NE (seen.own, 0u);
    EXPECT_NE (seen.own, parent);
    EXPECT_TRUE (seen.parentAlive);
    EXPECT_FALSE (isSessionProcessAlive (seen.own)) << "the child has ended";
    EXPECT_TRUE (isSessionProcessAlive (parent)) << "the child's end took nothing of its parent's mark";
}

/** The platform helper in a PID namespace of its own, as a sandboxing host runs plug-ins;
    as root directly, as another user inside a user namespace that maps the user to itself. */
std::vector<std::string> sandboxedHelper()
{
    std::vector<std::string> command { "unshare" };
    if (::geteuid() != 0)
        command.insert (command.end(), { "--user", "--map-current-user" });
    command.insert (command.end(), { "--pid", "--fork", "--kill-child", ZARVEK_PLATFORM_HELPER });
    return command;
}

TEST (SessionProcess, AProcessInAnotherPidNamespaceIsToldAliveAndEnded)
{
    auto probe = sandboxedHelper();
    probe.back() = "true";
    std::string probeLine;
    for (const auto& word : probe)
        probeLine += word + " ";
    if (std::system ((probeLine + "2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this system makes no PID namespace here";

    zarvek::test::ChildProcess sandboxed (sandboxedHelper());
    sandboxed.writeLine ("process-id");
    const auto innerProcessId = std::stoul (sandboxed.readLine (replyTimeout));
    EXPECT_NE (innerProcessId, sandboxed.id()) << "its own PID namespace numbers it apart";

    sandboxed.writeLine ("session-id");
    const auto id = static_cast<std::uint32_t> (std::stoul (sandboxed.readLine (replyTimeout)));
    EXPECT_NE (id, sessionProcessId());
    EXPECT_TRUE (isSessionProcessAlive (id));

    // The launcher goes first, the sandboxed process at once after it.
    sandboxed.kill();
    EXPECT_TRUE (zarvek::test::waitUntil ([id] { return ! isSessionProcessAlive (id); }));
}

TEST (SessionProcess, AMarkFollowsTheLockFilesNameWhenHousekeepingRuns)
{
    // In a shared-memory folder of its own: the user's lock file of every other process stays.
    constexpr std::size_t capacity = 1 << 20;
    const auto outcome = zarvek::test::checkInNearlyFullSharedMemory (capacity, capacity, []() -> std::string
    {
        const auto id = sessionProcessId();
        if (id == 0)
            return "no session process id";
        // A process that comes later looks for marks in the file the name leads to.
        const auto seenByNewcomer = [id] { return askForkedChild<bool> ([id] { return isSessionProcessAlive (id); }); };
        if (! seenByNewcomer())
            return "not seen alive at first";

        const auto lockFile = std::string (zarvek::platform::sessionObjectFolder) + "/" + zarvek::platform::sessionObjectPrefix() + "locks";
        ::unlink (lockFile.c_str());
        if (seenByNewcomer())
            return "seen alive in a lock file that never held the mark";
        zarvek::platform::keepSessionMark();
        return seenByNewcomer() ? "" : "the mark did not follow the name";
    });
    if (! outcome.ran)
        GTEST_SKIP() << "this system makes no shared-memory folder of a process's own here";
    EXPECT_EQ (outcome.signal, 0);
    EXPECT_EQ (outcome.failure, "");
}
} // namespace
