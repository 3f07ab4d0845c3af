/*
 * Exercises the lock that guards the shared directory, using plain byte vectors in place of mapped
 * segments. The lock word holds the owner's process id in its upper half and 1 in its lower half,
 * with 0 for free. Most tests write that word by hand to play another holder, then construct a
 * DirectoryLock and look at acquired() and the word it leaves. Destruction gives the lock back, so
 * the inner scopes decide when a release happens. The time of the last timed-out wait is shared by
 * all locks of the process, which lets one test affect the waiting in the next.
 */
#include "console/DirectoryLock.h"
#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"
#include "platform/Process.h"
#include "support/ConditionWait.h"
#include "support/ConsoleSegments.h"
#include "support/EndedProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::directorySlot;

constexpr int timeoutMs = 5;

/** Directory and retirement bytes in plain memory: the lock needs nothing else. */
class DirectoryLockTest : public testing::Test
{
protected:
    std::uint64_t lockWord() { return shared::load64 (directory.data(), L::Directory::lockWord); }
    void setLockWord (std::uint64_t value) { shared::store (directory.data(), L::Directory::lockWord, value); }

    // Entries are 8 bytes apart, so entry 10 lies 80 bytes after slotsOffset. The flag tells the
    // next lock holder that there are entries to process; an id without it could go unnoticed.
    void retire (int entry, std::uint64_t id)
    {
        shared::store (retirement.data(), L::Retirement::slotsOffset + static_cast<std::size_t> (entry) * 8, id);
        shared::store<std::uint8_t> (retirement.data(), L::Retirement::pendingFlag, 1);
    }

    std::uint64_t ownerOfSlot (int index) { return shared::load64 (directorySlot (directory.data(), index), L::Directory::owner); }
    void setOwnerOfSlot (int index, std::uint64_t id) { shared::store (directorySlot (directory.data(), index), L::Directory::owner, id); }

    // Both start out zeroed, which means a free lock, free slots and no pending retirements.
    std::vector<std::uint8_t> directory = std::vector<std::uint8_t> (L::Directory::spec.size);
    std::vector<std::uint8_t> retirement = std::vector<std::uint8_t> (L::Retirement::spec.size);
};

TEST_F (DirectoryLockTest, ClaimsTheWordWithTheSessionProcessIdAndGivesItBack)
{
    {
        const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
        ASSERT_TRUE (lock.acquired());
        // For process id 1234 the word would be 0x4D200000001: 0x4D2 shifted up by 32 bits, plus
        // 1.
        EXPECT_EQ (lockWord(), (static_cast<std::uint64_t> (zarvek::platform::sessionProcessId()) << 32) + 1);
    }
    EXPECT_EQ (lockWord(), 0u);
}

TEST_F (DirectoryLockTest, WithoutADirectoryNothingIsAcquired)
{
    const DirectoryLock lock (nullptr, retirement.data(), timeoutMs);
    EXPECT_FALSE (lock.acquired());
}

TEST_F (DirectoryLockTest, ALockLeftByAnEndedProcessIsStolenAndItsThiefProcessesRetirements)
{
    const auto retired = zarvek::test::ownerIdIn (zarvek::test::endedProcessId(), 7);
    // Slot 5 has a living owner whose id matches no retirement entry, so it must come through the
    // clean-up untouched.
    const auto reuser = zarvek::test::ownerIdIn (zarvek::platform::sessionProcessId(), 9);
    setOwnerOfSlot (4, retired);
    setOwnerOfSlot (5, reuser);
    shared::store (directorySlot (directory.data(), 4), L::Directory::group, std::uint64_t { 33 });
    retire (10, retired);
    retire (11, zarvek::test::ownerIdIn (1234567, 3)); // its slot was reused meanwhile: nothing to clear

    // The second pass covers a word that is claimed but names process 0, which cannot be a living
    // holder. Left as it is, such a word would block the directory for good.
    for (const auto holderProcess : { zarvek::test::endedProcessId(), 0u })
    {
        setLockWord ((static_cast<std::uint64_t> (holderProcess) << 32) + 1);
        const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
        EXPECT_TRUE (lock.acquired()) << "holder " << holderProcess;
    }

    EXPECT_EQ (ownerOfSlot (4), 0u);
    EXPECT_EQ (shared::load64 (directorySlot (directory.data(), 4), L::Directory::group), 0u);
    EXPECT_EQ (ownerOfSlot (5), reuser);
    EXPECT_EQ (shared::load8 (retirement.data(), L::Retirement::pendingFlag), 0);
    EXPECT_EQ (shared::load64 (retirement.data(), L::Retirement::slotsOffset + 10 * 8), 0u);
    // Entry 11 is emptied although no slot carried its id: an entry is used up once processed,
    // whether or not it cleared anything.
    EXPECT_EQ (shared::load64 (retirement.data(), L::Retirement::slotsOffset + 11 * 8), 0u);
}

TEST_F (DirectoryLockTest, AZombieHoldersLockIsStolen)
{
    // A zombie keeps its process id until its parent collects it, so a test for the mere existence
    // of the id would take this holder for a living one.
    const zarvek::test::ZombieProcess zombie;
    setLockWord ((static_cast<std::uint64_t> (zombie.id()) << 32) + 1);

    const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
    EXPECT_TRUE (lock.acquired());
}

TEST_F (DirectoryLockTest, OfThreadsFindingTheSameDeadHolderExactlyOneSucceeds)
{
    setLockWord ((static_cast<std::uint64_t> (zarvek::test::endedProcessId()) << 32) + 1);

    constexpr int contenders = 6;
    std::atomic<int> ready { 0 }, finished { 0 }, acquired { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < contenders; ++i)
        threads.emplace_back ([&]
        {
            ++ready;
            // Holds the threads back until all have started, so that they find the dead holder's
            // word at about the same time.
            while (ready.load() < contenders)
                std::this_thread::yield();

            // A timeout of 0 gives a single try, so a loser does not wait for the winner to
            // release.
            const DirectoryLock lock (directory.data(), retirement.data(), 0);
            acquired += lock.acquired() ? 1 : 0;
            ++finished;
            // The winner keeps its lock until all have tried. If it released earlier, a late
            // thread could rightly take the free lock and the count would reach 2.
            while (finished.load() < contenders)
                std::this_thread::yield();
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (acquired.load(), 1);
}

TEST_F (DirectoryLockTest, GivesBackOnlyAWordThatStillHoldsIt)
{
    // The directory was set up afresh under the lock (a new opener's repair) and another
    // process took the lock since: releasing must leave that holder's word.
    const auto otherHolder = (static_cast<std::uint64_t> (zarvek::test::livingProcessId()) << 32) + 1;
    {
        const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
        ASSERT_TRUE (lock.acquired());
        // Replaces the word while the lock object still believes it holds it; its destructor has
        // to compare before it clears.
        setLockWord (otherHolder);
    }
    EXPECT_EQ (lockWord(), otherHolder);
}

TEST_F (DirectoryLockTest, AHolderInThisProcessIsAliveAndATimeOutMakesTheNextSecondSingleTries)
{
    using std::chrono::steady_clock;
    constexpr auto backOff = std::chrono::seconds (1);
    // The holder is this very process, so the word can never be stolen and each attempt below must
    // fail.
    setLockWord (DirectoryLock::lockValueOfThisProcess());

    // A round tells only when its second attempt ended inside the back-off second: a
    // loaded machine may hold this thread up for longer, and then the round runs again.
    steady_clock::time_point firstGaveUp;
    const bool toldInsideTheSecond = zarvek::test::waitUntil ([&]
    {
        // Out of any back-off second an earlier round or test may have started.
        std::this_thread::sleep_until (DirectoryLock::lastTimedOutWait() + backOff + std::chrono::milliseconds (10));

        const auto beforeFirst = steady_clock::now();
        {
            const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
            EXPECT_FALSE (lock.acquired());
        }
        firstGaveUp = DirectoryLock::lastTimedOutWait();
        // The first attempt waits its full 5 ms before giving up, and the moment it gave up starts
        // the back-off second.
        EXPECT_GE (firstGaveUp - beforeFirst, std::chrono::milliseconds (timeoutMs));

        {
            const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
            EXPECT_FALSE (lock.acquired());
        }
        // Checked after the second attempt has ended: if the second is already over, that attempt
        // may rightly have waited and recorded a new time-out, so the round proves nothing and is
        // repeated.
        if (steady_clock::now() >= firstGaveUp + backOff)
            return false;

        // Within the second: one attempt without waiting, which records no new time-out.
        EXPECT_EQ (DirectoryLock::lastTimedOutWait(), firstGaveUp);
        return true;
    });
    ASSERT_TRUE (toldInsideTheSecond);

    std::this_thread::sleep_until (firstGaveUp + backOff + std::chrono::milliseconds (10));
    {
        const DirectoryLock lock (directory.data(), retirement.data(), timeoutMs);
        EXPECT_FALSE (lock.acquired());
    }
    // Once the second is over, an attempt waits in full again, and its newer time-out shows that
    // it did.
    EXPECT_GT (DirectoryLock::lastTimedOutWait(), firstGaveUp);
    EXPECT_EQ (lockWord(), DirectoryLock::lockValueOfThisProcess()) << "a failed attempt leaves the holder's word";
}
} // namespace
