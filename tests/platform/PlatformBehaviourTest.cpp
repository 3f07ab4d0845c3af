// The platform layer's promises, one table run unchanged on every system it is built for.
#include "platform/InterProcessMutex.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "platform/UserFolders.h"
#include "support/ChildProcess.h"
#include "support/ConditionWait.h"
#include "support/IpcNamespace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using zarvek::platform::InterProcessMutex;
using zarvek::platform::SharedMemory;

constexpr std::size_t segmentSize = 4096;
constexpr const char* lockName = "Local\\PlatformTestLockV1";
// The checks reuse these names, and rely on the fixture's namespace to keep them apart.
constexpr const char* segmentName = "Local\\PlatformTestSegmentV1";

/** The helper program in a process of its own. */
class Helper
{
public:
    // Sends one command and blocks until its one-line reply, so the command has taken effect by
    // the time this returns.
    std::string ask (const std::string& command)
    {
        process.writeLine (command);
        return process.readLine();
    }

    // The helper keeps its locks and its mapping until it ends, so killing it is how the checks
    // let go of them.
    zarvek::test::ChildProcess process { { ZARVEK_PLATFORM_HELPER } };
};

std::uint8_t* bytesOf (SharedMemory& memory)
{
    return static_cast<std::uint8_t*> (memory.data());
}

void lockExcludesEveryOtherHolder()
{
    InterProcessMutex first (lockName), sameThread (lockName), unrelated ("Local\\PlatformTestOtherLockV1");
    ASSERT_TRUE (first.isOpen());
    ASSERT_TRUE (first.lockFor (50ms));

    EXPECT_FALSE (sameThread.lockFor (5ms)) << "a second holder on the same thread";
    // Starts as true so that the check fails unless the thread really reports a refusal.
    bool otherThreadGotIt = true;
    // The thread is joined before the flag is read, so the two never touch it at the same time.
    // The temporary mutex is gone by then too.
    std::thread ([&otherThreadGotIt] { otherThreadGotIt = InterProcessMutex (lockName).lockFor (5ms); }).join();
    EXPECT_FALSE (otherThreadGotIt) << "a holder on another thread";
    Helper otherProcess;
    EXPECT_EQ (otherProcess.ask (std::string ("lock ") + lockName + " 5"), "refused") << "a holder in another process";
    EXPECT_TRUE (unrelated.lockFor (0ms)) << "a lock of another name";

    // The refused attempts must have left nothing behind: after one unlock the other object gets
    // the lock.
    first.unlock();
    EXPECT_TRUE (sameThread.lockFor (50ms));
}

void aKilledHolderLeavesTheLockToTheNext()
{
    Helper holder;
    // The helper stores its mutex in a list, so the lock stays held after the reply.
    ASSERT_EQ (holder.ask (std::string ("lock ") + lockName + " 1000"), "held");
    InterProcessMutex waiter (lockName);
    // Shows that the lock is really taken; otherwise the success after the kill would prove
    // nothing.
    EXPECT_FALSE (waiter.lockFor (5ms));

    holder.process.kill();
    // Taken the moment the system hands it on; the limit only bounds a failure.
    EXPECT_TRUE (waiter.lockFor (zarvek::test::conditionLimit));
}

void processesShareASegment()
{
    Helper other;
    // The helper creates the segment and writes to it before this process opens it, so the 42
    // below can only come through shared memory.
    ASSERT_EQ (other.ask (std::string ("map ") + segmentName + " " + std::to_string (segmentSize)), "mapped");
    ASSERT_EQ (other.ask ("write 100 42"), "written");

    SharedMemory memory;
    ASSERT_TRUE (memory.open (segmentName, segmentSize));
    EXPECT_EQ (bytesOf (memory)[100], 42);
    EXPECT_EQ (bytesOf (memory)[101], 0) << "new memory is zero-filled";

    // The other direction: a write made here must reach the mapping the helper already has.
    bytesOf (memory)[200] = 7;
    EXPECT_EQ (other.ask ("read 200"), "7");
}

void aSegmentOutlivesItsCreatorWhileAnotherMapsIt()
{
    // Creator and keeper send the same command; whichever comes first makes the segment and the
    // other joins it.
    const auto map = std::string ("map ") + segmentName + " " + std::to_string (segmentSize);
    Helper creator, keeper;
    ASSERT_EQ (creator.ask (map), "mapped");
    ASSERT_EQ (creator.ask ("write 100 42"), "written");
    ASSERT_EQ (keeper.ask (map), "mapped");
    creator.process.kill();

    {
        // The inner block ends this mapping before the keeper is killed. Were it still open, the
        // segment would live on and the fresh open below would find 42 instead of 0.
        SharedMemory late;
        ASSERT_TRUE (late.open (segmentName, segmentSize));
        EXPECT_EQ (bytesOf (late)[100], 42) << "kept by the process that still maps it";
    }

    keeper.process.kill();
    SharedMemory fresh;
    ASSERT_TRUE (fresh.open (segmentName, segmentSize));
    EXPECT_EQ (bytesOf (fresh)[100], 0) << "gone with the last process that had it";
}

// The holder maps 8192 bytes while the openers ask for 4096. They must share the larger segment,
// both while its holder lives and after it has gone.
void aSegmentHeldAtTwiceItsSizeServesEveryOpenerAtItsOwn()
{
    Helper holder;
    ASSERT_EQ (holder.ask (std::string ("map ") + segmentName + " " + std::to_string (2 * segmentSize)), "mapped");
    ASSERT_EQ (holder.ask ("write 100 42"), "written");

    SharedMemory first;
    ASSERT_TRUE (first.open (segmentName, segmentSize)) << "while it is held";
    EXPECT_EQ (bytesOf (first)[100], 42);
    holder.process.kill();

    // The first mapping keeps the segment alive after the kill, so this open joins it rather than
    // making a new one.
    SharedMemory second;
    ASSERT_TRUE (second.open (segmentName, segmentSize)) << "after its holder left";
    // Offset 4095 is the last byte of the size asked for. Reading it back through the first
    // mapping shows that both lead to the same memory.
    bytesOf (second)[segmentSize - 1] = 7;
    EXPECT_EQ (bytesOf (first)[segmentSize - 1], 7);
    EXPECT_EQ (first.findFault(), SharedMemory::Fault::none);
}

void userFoldersAreAbsoluteAndWritable()
{
    for (const auto& folder : { zarvek::platform::userApplicationDataFolder(), zarvek::platform::userCacheFolder() })
    {
        ASSERT_FALSE (folder.empty());
        const std::filesystem::path base (folder);
        EXPECT_TRUE (base.is_absolute()) << folder;

        const auto own = base / ("zarvek-platform-test-" + std::to_string (zarvek::platform::currentProcessId()));
        // The process id in the name keeps simultaneous runs apart, and removing the folder leaves
        // the user's own files alone.
        std::filesystem::create_directories (own);
        // The stream turns false if the file could not be opened or the text not be written.
        EXPECT_TRUE (static_cast<bool> (std::ofstream (own / "written.txt") << "written")) << folder;
        std::filesystem::remove_all (own);
    }
}

void livenessFollowsTheProcess()
{
    EXPECT_TRUE (zarvek::platform::isProcessAlive (zarvek::platform::currentProcessId()));
    EXPECT_FALSE (zarvek::platform::isProcessAlive (0)) << "0 names no process";

    Helper helper;
    const auto id = helper.process.id();
    EXPECT_TRUE (zarvek::platform::isProcessAlive (id));
    helper.process.kill();
    // Asked at once, without a wait, so this relies on kill() returning only when the process has
    // ended.
    EXPECT_FALSE (zarvek::platform::isProcessAlive (id));
}

void thisProcessIsAliveByItsSessionId()
{
    const auto own = zarvek::platform::sessionProcessId();
    EXPECT_NE (own, 0u);
    // Asking again must not draw a new id, since other processes may already know this one by the
    // first.
    EXPECT_EQ (zarvek::platform::sessionProcessId(), own) << "one id for the process's life";
    EXPECT_TRUE (zarvek::platform::isSessionProcessAlive (own));
    EXPECT_FALSE (zarvek::platform::isSessionProcessAlive (0)) << "0 names no process";
}

void aSessionProcessIsAliveUntilItEnds()
{
    Helper helper;
    // A reply that is not a number makes stoul throw, which fails the test.
    const auto id = static_cast<std::uint32_t> (std::stoul (helper.ask ("session-id")));
    EXPECT_NE (id, 0u);
    // Ids must tell processes apart, or the liveness answer after the kill would be about this
    // process.
    EXPECT_NE (id, zarvek::platform::sessionProcessId());
    EXPECT_TRUE (zarvek::platform::isSessionProcessAlive (id));

    helper.process.kill();
    EXPECT_FALSE (zarvek::platform::isSessionProcessAlive (id));
}

// One row of the table: the name becomes part of the test's name, and the check is a plain
// function that reports through the test macros.
struct Behaviour
{
    const char* name;
    void (*check)();
};

// Test names show the row's name, not its bytes.
void PrintTo (const Behaviour& behaviour, std::ostream* out)
{
    *out << behaviour.name;
}

// A new behaviour needs a function and a row here. Names must be unique and made of letters,
// digits or underscores, as GoogleTest requires of parameter names.
const Behaviour behaviours[] = {
    { "LockExcludesEveryOtherHolder", lockExcludesEveryOtherHolder },
    { "AKilledHolderLeavesTheLockToTheNext", aKilledHolderLeavesTheLockToTheNext },
    { "ProcessesShareASegment", processesShareASegment },
    { "ASegmentOutlivesItsCreatorWhileAnotherMapsIt", aSegmentOutlivesItsCreatorWhileAnotherMapsIt },
    { "ASegmentHeldAtTwiceItsSizeServesEveryOpenerAtItsOwn", aSegmentHeldAtTwiceItsSizeServesEveryOpenerAtItsOwn },
    { "UserFoldersAreAbsoluteAndWritable", userFoldersAreAbsoluteAndWritable },
    { "LivenessFollowsTheProcess", livenessFollowsTheProcess },
    { "ThisProcessIsAliveByItsSessionId", thisProcessIsAliveByItsSessionId },
    { "ASessionProcessIsAliveUntilItEnds", aSessionProcessIsAliveUntilItEnds },
};

class PlatformBehaviourTest : public testing::TestWithParam<Behaviour>
{
protected:
    // GoogleTest builds a new fixture for each row, so the namespace is in place before a check
    // starts its helpers and outlasts them.
    zarvek::test::ScopedIpcNamespace space;
};

TEST_P (PlatformBehaviourTest, Holds)
{
    // A failed ASSERT inside a check returns from that function; nothing follows it here, so the
    // test ends as well.
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P (EverySystem, PlatformBehaviourTest, testing::ValuesIn (behaviours),
                          [] (const testing::TestParamInfo<Behaviour>& info) { return std::string (info.param.name); });
} // namespace
