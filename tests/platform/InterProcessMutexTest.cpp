/*
 * Checks the named lock between holders: exclusion by name, the wait before giving up, and release
 * when a holder dies. Two objects of one name stand for two holders even on one thread. The
 * fixture gives each test its own IPC namespace, so the repeated lock names do not meet.
 */
#include "platform/InterProcessMutex.h"
#include "support/console/IpcNamespace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using zarvek::platform::InterProcessMutex;
using namespace std::chrono_literals;

class InterProcessMutexTest : public testing::Test
{
protected:
    zarvek::test::ScopedIpcNamespace space;
};

TEST_F (InterProcessMutexTest, ExcludesOtherHoldersUntilUnlocked)
{
    InterProcessMutex first ("Local\\TestInitV1"), second ("Local\\TestInitV1"), unrelated ("Local\\OtherInitV1");
    ASSERT_TRUE (first.isOpen());

    ASSERT_TRUE (first.lockFor (50ms));
    EXPECT_FALSE (second.lockFor (5ms));
    EXPECT_TRUE (unrelated.lockFor (0ms));

    first.unlock();
    EXPECT_TRUE (second.lockFor (50ms));
}

TEST_F (InterProcessMutexTest, WaitsAtLeastItsTimeoutBeforeGivingUp)
{
    InterProcessMutex holder ("Local\\TestInitV1"), waiter ("Local\\TestInitV1");
    ASSERT_TRUE (holder.lockFor (50ms));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE (waiter.lockFor (50ms));
    EXPECT_GE (std::chrono::steady_clock::now() - start, 50ms);
}

TEST_F (InterProcessMutexTest, AHolderThatDiedCountsAsReleased)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        // _exit skips destructors, so the lock is not released by the mutex object but by the end
        // of the process.
        InterProcessMutex mutex ("Local\\TestInitV1");
        ::_exit (mutex.lockFor (50ms) ? 0 : 1); // dies holding it
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // The child has been reaped and did get the lock, so the try below can do without waiting.
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    InterProcessMutex mutex ("Local\\TestInitV1");
    EXPECT_TRUE (mutex.lockFor (0ms));
}
} // namespace
