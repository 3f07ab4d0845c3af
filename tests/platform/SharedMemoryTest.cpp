/*
 * Checks named shared memory against real kernel objects, mostly by damaging an object behind the
 * back of a live mapping and watching what the mapping does next. A test opens a name, fills the
 * bytes with a pattern such as 0x5A, then cuts, grows, removes or replaces the object from
 * outside. What findFault, isDetached and reattach report, and which pattern can still be read,
 * tells whether the mapping kept its object, fell back to private memory or followed the name to
 * another object. The fixture puts its tests in an IPC namespace that becomes part of each object
 * name. Work that may end in a signal, or that must die without cleaning up, runs in a child
 * process.
 */
#include "platform/SessionObjects.h"
#include "platform/SharedMemory.h"
#include "support/ConditionWait.h"
#include "support/IpcNamespace.h"
#include "support/NearlyFullSharedMemory.h"
#include "support/ObjectDamage.h"
#include "support/SquattedName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using zarvek::platform::SharedMemory;
using zarvek::platform::sessionObjectName;
using zarvek::test::objectSize;
using zarvek::test::resizeObject;

// One page where pages are 4 KB. Tests that cut an object rely on this: in a mapping of 3 * size,
// bytes[size] lies on the second page and bytes[2 * size] on the third.
constexpr std::size_t size = 4096;

bool objectExists (const std::string& name)
{
    // A missing name gives a negative size. An object of zero bytes still counts as existing,
    // which the sweep test needs for its empty files.
    return zarvek::test::objectSize (name) >= 0;
}

bool isAllZero (const SharedMemory& memory)
{
    // all_of holds for an empty range too, so the answer means something only after a successful
    // open.
    const auto* bytes = static_cast<const std::uint8_t*> (memory.data());
    return std::all_of (bytes, bytes + memory.size(), [] (std::uint8_t b) { return b == 0; });
}

/** Opens the memory in a child process, scribbles on it and dies without closing. */
void leaveBehindByAProcessThatDies (const std::string& name)
{
    // A real process has to die here: the kernel drops its mappings and locks while the name and
    // the bytes stay behind.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // _exit runs no destructors, so this object is never closed and the name outlives the
        // child. Leaving the block normally would close it and remove the name.
        SharedMemory memory;
        if (memory.open (name, size))
            std::memset (memory.data(), 0x5A, size);
        ::_exit (memory.isOpen() ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

class SharedMemoryTest : public testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so the namespace lasts exactly as long as one
    // test. It has to exist before the first name is formed.
    zarvek::test::ScopedIpcNamespace space;
};

TEST_F (SharedMemoryTest, NamesArePerUserAndHoldNoFurtherSlash)
{
    // The input mixes a prefix, backslashes and a slash. Finding the last slash at index 0 proves
    // that the leading one, which shm_open expects, is the only one left.
    const auto name = sessionObjectName ("Local\\Zarvek/Test\\V1");
    EXPECT_EQ (name.rfind ('/'), 0u);
    EXPECT_NE (name.find ("-" + std::to_string (::geteuid()) + "-"), std::string::npos);
    EXPECT_NE (name.find (space.name()), std::string::npos);
    EXPECT_EQ (name.find ("Local"), std::string::npos);
}

TEST_F (SharedMemoryTest, NewMemoryIsZeroedFullSizeAndPrivate)
{
    SharedMemory memory;
    ASSERT_TRUE (memory.open ("Local\\Fresh", size));
    EXPECT_EQ (memory.size(), size);
    EXPECT_TRUE (isAllZero (memory));

    // Opens the object past the class, to see the size and mode the kernel holds and not what the
    // mapping reports about itself.
    const int fd = ::shm_open (sessionObjectName ("Local\\Fresh").c_str(), O_RDONLY, 0);
    ASSERT_GE (fd, 0);
    struct stat info {};
    ASSERT_EQ (::fstat (fd, &info), 0);
    ::close (fd);
    EXPECT_EQ (info.st_size, static_cast<off_t> (size));
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

TEST_F (SharedMemoryTest, OpenersShareTheBytesUntilTheLastOneCloses)
{
    SharedMemory first, second;
    ASSERT_TRUE (first.open ("Local\\Shared", size));
    ASSERT_TRUE (second.open ("Local\\Shared", size));
    static_cast<std::uint8_t*> (first.data())[10] = 42;
    EXPECT_EQ (static_cast<std::uint8_t*> (second.data())[10], 42);

    // Closing one of two mappings must leave both the name and the bytes to the other. Only the
    // second close may remove the name.
    first.close();
    EXPECT_TRUE (objectExists ("Local\\Shared"));
    EXPECT_EQ (static_cast<std::uint8_t*> (second.data())[10], 42);

    second.close();
    EXPECT_FALSE (objectExists ("Local\\Shared"));
}

TEST_F (SharedMemoryTest, HoldsNoFileDescriptorWhileMapped)
{
    // Hosts run hundreds of instances, each with several segments, within a
    // descriptor limit that is often 1024.
    const auto openDescriptors = []
    {
        int count = 0;
        // F_GETFD fails with -1 on a number that is not open, so this counts open descriptors
        // without opening one itself, as listing a folder would.
        for (int fd = 0; fd < 4096; ++fd)
            count += ::fcntl (fd, F_GETFD) != -1 ? 1 : 0;
        return count;
    };

    const int before = openDescriptors();
    // All twenty map one name, so a descriptor kept per mapping would raise the count by 20, and
    // one kept per object by 1.
    std::vector<SharedMemory> many (20);
    for (auto& memory : many)
        ASSERT_TRUE (memory.open ("Local\\Many", size));
    EXPECT_EQ (openDescriptors(), before);

    // Destroying the elements closes them one after another, and the last one takes the name with
    // it.
    many.clear();
    EXPECT_FALSE (objectExists ("Local\\Many"));
}

TEST_F (SharedMemoryTest, MemoryLeftByAProcessThatDiedStartsAfreshForTheNextOpener)
{
    leaveBehindByAProcessThatDies ("Local\\Orphan");
    ASSERT_TRUE (objectExists ("Local\\Orphan"));

    SharedMemory memory;
    // The object still holds the dead child's 0x5A bytes. Nobody has it open any more, so this
    // open counts as the first and must clear them.
    ASSERT_TRUE (memory.open ("Local\\Orphan", size));
    EXPECT_TRUE (isAllZero (memory));
}

TEST_F (SharedMemoryTest, MemoryInUseIsNeverReset)
{
    SharedMemory holder;
    ASSERT_TRUE (holder.open ("Local\\Held", size));
    std::memset (holder.data(), 0x33, size);

    SharedMemory later;
    ASSERT_TRUE (later.open ("Local\\Held", size));
    // The counterpart of the orphan test: with a live holder the second open joins, so the
    // holder's last byte has to come through unchanged.
    EXPECT_EQ (static_cast<std::uint8_t*> (later.data())[size - 1], 0x33);
}

TEST_F (SharedMemoryTest, AbandonedObjectsAreRemovedAndUsedOnesKept)
{
    leaveBehindByAProcessThatDies ("Local\\Abandoned");
    SharedMemory inUse;
    ASSERT_TRUE (inUse.open ("Local\\InUse", size));

    // Both objects exist at this point and differ in whether a living process has them open, which
    // is what the sweep has to tell apart.
    SharedMemory::removeAbandoned();

    EXPECT_FALSE (objectExists ("Local\\Abandoned"));
    EXPECT_TRUE (objectExists ("Local\\InUse"));
}

TEST_F (SharedMemoryTest, RemovingAbandonedObjectsStaysInsideATestNamespace)
{
    leaveBehindByAProcessThatDies ("Local\\Elsewhere");
    {
        // Names formed inside this block belong to the other namespace, so the sweep must pass
        // over the orphan. When the block ends the fixture's namespace applies again, and the same
        // call then removes it.
        const zarvek::test::ScopedIpcNamespace other;
        SharedMemory::removeAbandoned();
    }
    EXPECT_TRUE (objectExists ("Local\\Elsewhere"));
    SharedMemory::removeAbandoned();
    EXPECT_FALSE (objectExists ("Local\\Elsewhere"));
}

TEST_F (SharedMemoryTest, RefusesAnObjectOthersCouldOpen)
{
    const auto name = sessionObjectName ("Local\\Exposed");
    // The umask can take bits away from the mode given here, so fchmod sets 0644 again afterwards.
    // Otherwise a strict umask would leave an object with nothing to refuse.
    const int fd = ::shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE (fd, 0);
    ::fchmod (fd, 0644);
    // The size is the one the opener asks for, so a refusal cannot come from a wrong length.
    ASSERT_EQ (::ftruncate (fd, size), 0);

    SharedMemory memory;
    EXPECT_FALSE (memory.open ("Local\\Exposed", size));
    ::close (fd);
    ::shm_unlink (name.c_str());
}
TEST_F (SharedMemoryTest, AnObjectCutShortUnderAMappingCostsTheMappingNotTheProcess)
{
    constexpr std::size_t pages = 3 * size;
    SharedMemory memory, other;
    ASSERT_TRUE (memory.open ("cut", pages));
    ASSERT_TRUE (other.open ("kept", size));
    auto* bytes = static_cast<std::uint8_t*> (memory.data());
    std::memset (bytes, 0x5A, pages);
    std::memset (other.data(), 0x33, size);
    EXPECT_FALSE (memory.isDetached());

    // The mapping keeps its address range, but no page of it has the object behind it any more.
    // Nothing happens until one of those pages is touched.
    ASSERT_TRUE (resizeObject ("cut", 0));

    // Reads, writes and an atomic exchange past the new end: each would be a bus error.
    EXPECT_EQ (bytes[2 * size + 7], 0) << "the mapping now holds private zeros";
    bytes[size] = 9;
    EXPECT_EQ (bytes[size], 9);
    // The old value is 0 although 0x5A was written there: the first page was replaced along with
    // the one that was touched first. Offset 8 keeps the 64-bit exchange aligned.
    EXPECT_EQ (__atomic_exchange_n (reinterpret_cast<std::uint64_t*> (bytes + 8), 1u, __ATOMIC_SEQ_CST), 0u);
    EXPECT_TRUE (memory.isDetached());

    // The handler has to find the one mapping that contains the failing address. A second mapping
    // of another object shows that it replaces no more than that.
    EXPECT_FALSE (other.isDetached()) << "other objects are not touched";
    EXPECT_EQ (static_cast<std::uint8_t*> (other.data())[size - 1], 0x33);
    // The private copy must be given up first. The name then has no user left, so the next open
    // starts from zeros at full size.
    memory.close();
    EXPECT_TRUE (memory.open ("cut", pages)) << "the name opens afresh";
    EXPECT_TRUE (isAllZero (memory));
}

TEST_F (SharedMemoryTest, AnObjectFoundAtAnotherSizeWhileInUseIsSetBackToItsSizeByTheNextOpener)
{
    constexpr std::size_t pages = 3 * size;
    struct Case
    {
        const char* what;
        std::size_t length;
    };
    // The lengths lie on both sides of the 12288 bytes in use, on and off page boundaries: 0, 1,
    // 6144, 12289 and 24576.
    for (const auto& c : { Case { "cut to nothing", 0 }, Case { "cut to one byte", 1 }, Case { "cut to half", pages / 2 },
                           Case { "grown by one byte", pages + 1 }, Case { "grown to twice", 2 * pages } })
    {
        SCOPED_TRACE (c.what);
        SharedMemory holder, opener;
        ASSERT_TRUE (holder.open ("resized", pages));
        auto* held = static_cast<std::uint8_t*> (holder.data());
        std::memset (held, 0x5A, pages);

        // Nothing may touch the holder's bytes between this and the next open. An access to a lost
        // page would detach the holder, and the two would no longer meet.
        ASSERT_TRUE (resizeObject ("resized", c.length));
        ASSERT_TRUE (opener.open ("resized", pages)) << "a new opener meets the holder again";
        EXPECT_EQ (objectSize ("resized"), static_cast<long long> (pages));
        auto* opened = static_cast<std::uint8_t*> (opener.data());
        EXPECT_EQ (opened[0], c.length > 0 ? 0x5A : 0) << "what a cut left stays";
        // The last byte is number 12287. A cut to 6144 loses it, so it reads 0 after growing back,
        // while 12289 and 24576 keep it at 0x5A.
        EXPECT_EQ (opened[pages - 1], c.length >= pages ? 0x5A : 0) << "what it took comes back as zeros";

        opened[pages - 1] = 7;
        EXPECT_EQ (held[pages - 1], 7) << "both map one object again";
        // The object was grown back before the holder touched a lost page, so its mapping never
        // had to be replaced.
        EXPECT_FALSE (holder.isDetached());
    }
}

TEST_F (SharedMemoryTest, AnObjectHeldAtAnotherSizeIsSetBackToItsSizeWhileHeldAndAfter)
{
    for (const bool leftBeforeOpening : { false, true })
    {
        SCOPED_TRACE (leftBeforeOpening ? "left before the opener came" : "held while the opener came");
        // The foreign user holds 8192 bytes where the openers below ask for 4096.
        auto holder = std::make_unique<zarvek::test::ForeignUser> ("oversized", 2 * size);
        ASSERT_TRUE (holder->isHolding());
        if (leftBeforeOpening)
            holder.reset();

        SharedMemory first, second;
        ASSERT_TRUE (first.open ("oversized", size));
        // Does nothing when the holder left before the opening. In the other case the holder goes
        // now, after the first opener has come, and the second must still find the first one's
        // object.
        holder.reset();
        ASSERT_TRUE (second.open ("oversized", size)) << "the next opener joins the first";
        EXPECT_EQ (objectSize ("oversized"), static_cast<long long> (size));
        static_cast<std::uint8_t*> (first.data())[size - 1] = 9;
        EXPECT_EQ (static_cast<std::uint8_t*> (second.data())[size - 1], 9);
    }
}

TEST_F (SharedMemoryTest, AMappingCutShortIsAttachedAgainAtTheSameAddresses)
{
    constexpr std::size_t pages = 3 * size;
    constexpr auto wait = std::chrono::milliseconds (50);
    struct Case
    {
        const char* what;
        bool anotherHoldsIt;
    };
    for (const auto& c : { Case { "alone", false }, Case { "beside another mapping", true } })
    {
        SCOPED_TRACE (c.what);
        SharedMemory memory, other;
        ASSERT_TRUE (memory.open ("cut", pages));
        if (c.anotherHoldsIt)
            ASSERT_TRUE (other.open ("cut", pages));
        auto* bytes = static_cast<std::uint8_t*> (memory.data());
        std::memset (bytes, 0x5A, pages);
        // With nothing to repair, reattach reports success and leaves the 0x5A bytes alone.
        EXPECT_TRUE (memory.reattach (wait)) << "attached already";

        ASSERT_TRUE (resizeObject ("cut", 0));
        bytes[size] = 9; // detaches this mapping only: the other one has not touched the cut pages
        ASSERT_TRUE (memory.isDetached());

        ASSERT_TRUE (memory.reattach (wait));
        EXPECT_FALSE (memory.isDetached());
        // Pointers handed out before the cut stay valid only if the address is the same. The test
        // goes on using bytes without asking for it again.
        EXPECT_EQ (memory.data(), bytes);
        EXPECT_EQ (bytes[size], 0) << "the object grown back (or made anew), not the private copy";

        SharedMemory later;
        ASSERT_TRUE (later.open ("cut", pages));
        // Written through the newest mapping and read through the older ones, on the last page, so
        // it also proves that the full length is back.
        static_cast<std::uint8_t*> (later.data())[pages - 1] = 3;
        EXPECT_EQ (bytes[pages - 1], 3) << "a later opener shares it";
        if (c.anotherHoldsIt)
            EXPECT_EQ (static_cast<std::uint8_t*> (other.data())[pages - 1], 3) << "so does the mapping that was never cut";
    }
}

TEST_F (SharedMemoryTest, AMappingFollowsItsNameToWhereItLeadsNowAtTheSameAddresses)
{
    using Fault = SharedMemory::Fault;
    struct Case
    {
        const char* what;
        std::function<void (SharedMemory& memory)> damage;
        Fault fault;
        int firstByteAfter; ///< what the mapping then reads where it held 0x5A; -1 when it cannot follow
    };
    // Lives outside the case list because the damage step fills it and the mapping has to meet it
    // afterwards. Were it local to the lambda, the object would be closed again before reattach
    // runs.
    std::unique_ptr<SharedMemory> successor;
    const Case cases[] = {
        { "left alone", [] (SharedMemory&) {}, Fault::none, 0x5A },
        { "grown by one byte", [] (SharedMemory&) { resizeObject ("moved", size + 1); }, Fault::resized, 0x5A },
        { "cut to half, not yet met", [] (SharedMemory&) { resizeObject ("moved", size / 2); }, Fault::resized, 0x5A },
        { "cut to nothing and met",
          [] (SharedMemory& memory)
          {
              resizeObject ("moved", 0);
              // The write is what turns a resized object into a cut that was met: without it the
              // fault would be resized, as in the half cut above. volatile keeps the compiler from
              // dropping the store.
              static_cast<volatile std::uint8_t*> (memory.data())[1] = 1;
          },
          Fault::cutShort, 0 },
        { "name removed", [] (SharedMemory&) { zarvek::test::removeObjectName ("moved"); }, Fault::nameLost, 0 },
        { "name removed and opened anew by another",
          [&] (SharedMemory&)
          {
              zarvek::test::removeObjectName ("moved");
              successor = std::make_unique<SharedMemory>();
              ASSERT_TRUE (successor->open ("moved", size));
              // A pattern other than 0x5A or 0 tells the successor's object apart from the old one
              // and from a newly made one.
              static_cast<std::uint8_t*> (successor->data())[0] = 0x33;
          },
          Fault::nameLost, 0x33 },
        { "name taken by an object others could open",
          [] (SharedMemory&)
          {
              zarvek::test::removeObjectName ("moved");
              // The right size and the right name, but readable by others, so reattach must refuse
              // it just as open does.
              const int fd = ::shm_open (sessionObjectName ("moved").c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
              ASSERT_GE (fd, 0);
              ::fchmod (fd, 0644);
              ::ftruncate (fd, size);
              ::close (fd);
          },
          Fault::nameLost, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SharedMemory memory;
        ASSERT_TRUE (memory.open ("moved", size));
        auto* bytes = static_cast<std::uint8_t*> (memory.data());
        std::memset (bytes, 0x5A, size);

        c.damage (memory);
        EXPECT_EQ (memory.findFault(), c.fault);

        const bool follows = c.firstByteAfter >= 0;
        EXPECT_EQ (memory.reattach (std::chrono::milliseconds (50)), follows);
        // Holds whether or not the mapping could follow: a failed attempt must not move or unmap
        // it either.
        EXPECT_EQ (memory.data(), bytes);
        if (follows)
        {
            EXPECT_EQ (memory.findFault(), Fault::none);
            EXPECT_EQ (bytes[0], c.firstByteAfter);
            SharedMemory later;
            ASSERT_TRUE (later.open ("moved", size));
            static_cast<std::uint8_t*> (later.data())[size - 1] = 3;
            EXPECT_EQ (bytes[size - 1], 3) << "a later opener shares it";
        }
        else
        {
            EXPECT_EQ (bytes[0], 0x5A) << "a name that cannot be had leaves the mapping as it was";
            // No SharedMemory owns the exposed object, so no close would remove its name.
            zarvek::test::removeObjectName ("moved");
        }
        // Ends the successor's use of the name, so that the next case starts with an object nobody
        // holds.
        successor.reset();
    }
}

TEST_F (SharedMemoryTest, MappingsThatFollowARemovedNameAtTheSameTimeEndOnOneObject)
{
    constexpr int rounds = 50;
    for (int round = 0; round < rounds; ++round)
    {
        SharedMemory first, second;
        ASSERT_TRUE (first.open ("raced", size));
        ASSERT_TRUE (second.open ("raced", size));
        // Both mappings now hold an object without a name. Each will look for the name, and if
        // both find it missing and each makes its own, they end up apart.
        ASSERT_TRUE (zarvek::test::removeObjectName ("raced"));

        std::atomic<bool> go { false };
        const auto follow = [&go] (SharedMemory& memory)
        {
            // The reference captured here is bound to the caller's object, not to the parameter,
            // so it remains valid after follow returns. Both threads are joined before the round
            // ends and the mappings go.
            return std::thread ([&]
            {
                while (! go)
                    std::this_thread::yield();
                memory.reattach (std::chrono::milliseconds (500));
            });
        };
        auto one = follow (first), other = follow (second);
        // Both threads spin until this store, so they reach reattach close together and not one
        // after the other was started.
        go = true;
        one.join();
        other.join();

        // Runs from 1 to 50 and is never 0, since a 0 would also match the untouched zeros of two
        // separate new objects.
        static_cast<std::uint8_t*> (first.data())[7] = static_cast<std::uint8_t> (round + 1);
        ASSERT_EQ (static_cast<std::uint8_t*> (second.data())[7], round + 1) << "round " << round;
    }
}

TEST_F (SharedMemoryTest, AnyOtherBusErrorGoesToTheHandlerBefore)
{
    constexpr int handledBefore = 42;
    // Signal handlers belong to the whole process, so the child can replace one and end inside it
    // without disturbing the test program.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The host's own handler, in place before the first shared memory is opened.
        struct sigaction hosts {};
        // Has to end the process: returning from a bus error would run the failing instruction
        // again. _exit may be called in a signal handler.
        hosts.sa_handler = [] (int) { ::_exit (handledBefore); };
        ::sigaction (SIGBUS, &hosts, nullptr);
        SharedMemory memory;
        if (! memory.open ("guarded", size))
            ::_exit (1);

        // A mapping of the host's making, not a shared object's: its bus error is not ours.
        char path[] = "/tmp/zarvek-bus-error-XXXXXX";
        const int fd = ::mkstemp (path);
        ::unlink (path);
        if (fd < 0 || ::ftruncate (fd, size) != 0)
            ::_exit (2);
        auto* mapped = static_cast<volatile std::uint8_t*> (::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        // With the file cut to nothing the mapped page has no storage, so the write below raises
        // SIGBUS.
        if (::ftruncate (fd, 0) != 0)
            ::_exit (3);
        // Getting past this line exits with 0, which fails the check for 42. The codes 1 to 3 mark
        // a setup step that failed.
        mapped[10] = 1;
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // If the earlier handler were not called and the default action applied, the child would be
    // ended by the signal and not exit.
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), handledBefore);
}

TEST_F (SharedMemoryTest, ANameTakenBySomethingElseIsRefusedWithoutWaitingOnItAndFollowedOnceItIsGone)
{
    using Fault = SharedMemory::Fault;
    constexpr auto wait = std::chrono::milliseconds (50);
    for (const auto squatter : zarvek::test::squattersOfThisSystem())
    {
        SCOPED_TRACE (zarvek::test::nameOf (squatter));
        {
            // Confined to this block, so that the name is free again before the mapping below
            // opens it.
            zarvek::test::SquattedName before ("taken", squatter);
            ASSERT_TRUE (before.isHeld());
            SharedMemory opener;
            EXPECT_FALSE (opener.open ("taken", size)) << "held before the first opener";
        }

        SharedMemory memory;
        ASSERT_TRUE (memory.open ("taken", size));
        auto* bytes = static_cast<std::uint8_t*> (memory.data());
        std::memset (bytes, 0x5A, size);
        ASSERT_TRUE (zarvek::test::removeObjectName ("taken"));
        // Takes the name while the mapping still holds the nameless object, so following the name
        // leads to something that is no usable object.
        zarvek::test::SquattedName under ("taken", squatter);
        ASSERT_TRUE (under.isHeld());

        // Each returns at once: none of them opens what holds the name further than a look at it.
        EXPECT_EQ (memory.findFault(), Fault::nameLost);
        EXPECT_FALSE (memory.reattach (wait));
        EXPECT_EQ (bytes[0], 0x5A) << "a name that cannot be had leaves the mapping as it was";
        SharedMemory opener;
        EXPECT_FALSE (opener.open ("taken", size));

        under.release();
        EXPECT_TRUE (memory.reattach (wait)) << "the name is free again";
        EXPECT_EQ (memory.findFault(), Fault::none);
        // The same instance was refused a moment ago, so this also shows that a failed open leaves
        // it ready for another try.
        ASSERT_TRUE (opener.open ("taken", size));
        static_cast<std::uint8_t*> (opener.data())[size - 1] = 3;
        EXPECT_EQ (bytes[size - 1], 3) << "a later opener meets it there";
    }
}

TEST_F (SharedMemoryTest, TheSweepReachesEveryAbandonedObjectInRoundsAndPassesOverWhatItCannotRemove)
{
    // More than one round of the sweep removes: each round stops after a few milliseconds.
    constexpr int abandonedCount = 3000;
    for (int i = 0; i < abandonedCount; ++i)
    {
        // The object name brings its own leading slash, so the folder and the name are joined
        // without one.
        const auto path = std::string (zarvek::platform::sessionObjectFolder) + sessionObjectName ("abandoned-" + std::to_string (i));
        // Made as plain empty files, because a SharedMemory would remove its name on closing. Once
        // the descriptor is closed nobody uses the object.
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE (fd, 0);
        ::close (fd);
    }
    SharedMemory inUse;
    ASSERT_TRUE (inUse.open ("in use", size));
    std::vector<std::unique_ptr<zarvek::test::SquattedName>> squatters;
    for (const auto squatter : zarvek::test::squattersOfThisSystem())
        squatters.push_back (std::make_unique<zarvek::test::SquattedName> ("squatted-" + std::string (zarvek::test::nameOf (squatter)), squatter));

    const auto abandonedLeft = []
    {
        int left = 0;
        for (int i = 0; i < abandonedCount; ++i)
            left += objectExists ("abandoned-" + std::to_string (i)) ? 1 : 0;
        return left;
    };
    EXPECT_TRUE (zarvek::test::waitUntil ([&]
    {
        // One call removes only part of the 3000, so each poll runs another round and then counts
        // what is left.
        SharedMemory::removeAbandoned();
        return abandonedLeft() == 0;
    }));

    // Checked after the last round, so these have been passed over by every sweep that ran.
    EXPECT_TRUE (objectExists ("in use"));
    for (const auto& squatter : squatters)
        EXPECT_TRUE (squatter->isHeld());
}

/** The free bytes of the shared-memory folder the process sees. */
std::size_t freeSharedMemory()
{
    // The count of blocks open to ordinary users times the block size: 32 blocks of 4096 bytes
    // give 131072. A failing statvfs reads as 0.
    struct statvfs folder {};
    return ::statvfs (zarvek::platform::sessionObjectFolder, &folder) == 0 ? folder.f_bavail * folder.f_frsize : 0;
}

/** Takes every free byte of the folder with a file of its own. */
bool fillTheRest (const std::string& fileName)
{
    const auto path = std::string (zarvek::platform::sessionObjectFolder) + "/" + fileName;
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // posix_fallocate takes the memory at once, where ftruncate would only set a length and leave
    // the folder as empty as before. It returns an error number, so 0 is success. Closing the file
    // keeps the memory taken until it is unlinked.
    const bool filled = fd >= 0 && ::posix_fallocate (fd, 0, static_cast<off_t> (freeSharedMemory())) == 0;
    if (fd >= 0)
        ::close (fd);
    return filled && freeSharedMemory() == 0;
}

// A nearly full shared-memory folder (a memory file system): every size that the folder
// may have left around an object's, in a child process of its own each.
constexpr std::size_t folderCapacity = 256 * 1024;
constexpr std::size_t largestFreeChecked = 128 * 1024;
constexpr std::size_t freeStep = 4 * 1024;
// 12288 bytes, so with 0, 4 or 8 KB free the object must be refused, and from 12 KB on it must
// open.
constexpr std::size_t objectSizeOnAFullFolder = 3 * size;

void expectCheckedWithoutSignal (const zarvek::test::ForkedOutcome& outcome)
{
    // Leaves this helper only, so a loop over sizes carries on with its next one.
    if (! outcome.ran)
        GTEST_SKIP() << "this system makes no shared-memory folder of a process's own here";
    EXPECT_EQ (outcome.signal, 0) << "ended by a signal";
    EXPECT_EQ (outcome.failure, "");
}

TEST (SharedMemoryOnANearlyFullFolder, OpensWhatFitsRefusesTheRestAndNeverRaisesASignal)
{
    for (std::size_t freeBytes = 0; freeBytes <= largestFreeChecked; freeBytes += freeStep)
    {
        SCOPED_TRACE (std::to_string (freeBytes / 1024) + " KB free");
        // The check runs in the child, where a failed googletest assertion would not reach the
        // parent's results. It returns a text that says what went wrong, and an empty one when
        // nothing did.
        expectCheckedWithoutSignal (zarvek::test::checkInNearlyFullSharedMemory (folderCapacity, freeBytes, [freeBytes]() -> std::string
        {
            const bool fits = freeBytes >= objectSizeOnAFullFolder;
            SharedMemory memory;
            if (memory.open ("full", objectSizeOnAFullFolder) != fits)
                return fits ? "not opened though it fits" : "opened though it does not fit";
            if (! fits)
            {
                // Setting a length succeeds on a full folder, so the lack of memory shows only
                // after the object was created. The refused open has to take the name away again.
                if (objectExists ("full"))
                    return "a refused object was left behind for the next opener";
                if (! zarvek::test::makeRoomInSharedMemory() || ! memory.open ("full", objectSizeOnAFullFolder))
                    return "not opened once there was room";
            }
            // Every page has its memory: writing all of them raises nothing.
            std::memset (memory.data(), 0x5A, objectSizeOnAFullFolder);
            // After the memset, zeros could only come from a private mapping put in place of the
            // object.
            return isAllZero (memory) || memory.isDetached() ? "the object is not the mapping's" : "";
        }));
    }
}

TEST (SharedMemoryOnANearlyFullFolder, AMappingCutShortIsAttachedAgainOnlyOnceThereIsRoom)
{
    expectCheckedWithoutSignal (zarvek::test::checkInNearlyFullSharedMemory (folderCapacity, folderCapacity, []() -> std::string
    {
        SharedMemory memory;
        if (! memory.open ("cut", objectSizeOnAFullFolder))
            return "not opened";
        auto* bytes = static_cast<std::uint8_t*> (memory.data());
        if (! resizeObject ("cut", 0))
            return "not cut";
        bytes[size] = 9;
        if (! memory.isDetached())
            return "the cut was not met";

        // Growing the object back needs the memory a full folder does not have.
        if (! fillTheRest ("more"))
            return "the folder was not filled";
        if (memory.reattach (std::chrono::milliseconds (50)))
            return "attached without memory for it";
        // After a failed attempt the private copy must still be writable on another page and keep
        // the 9 written before.
        bytes[2 * size] = 7;
        if (! memory.isDetached() || bytes[size] != 9)
            return "the private copy did not stay";

        ::unlink ((std::string (zarvek::platform::sessionObjectFolder) + "/more").c_str());
        if (! memory.reattach (std::chrono::milliseconds (50)) || memory.isDetached())
            return "not attached once there was room";
        // The last page needs memory of its own as well. Without it this write would end the child
        // with a signal, which the parent reports.
        bytes[objectSizeOnAFullFolder - 1] = 3;
        return "";
    }));
}

TEST (SharedMemoryOnANearlyFullFolder, ObjectsAndTheLockFileAreTheOwnersAloneWhateverTheUmask)
{
    // In a folder of its own: the user's lock file is made here, under the umask.
    expectCheckedWithoutSignal (zarvek::test::checkInNearlyFullSharedMemory (folderCapacity, folderCapacity, []() -> std::string
    {
        const auto modeOf = [] (const std::string& objectName)
        {
            struct stat info {};
            const auto path = std::string (zarvek::platform::sessionObjectFolder) + objectName;
            // 0 for a missing file never equals 0600, so an object that was not made fails the
            // comparison too.
            return ::stat (path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
        };
        // The lock file is made at the first open, under the first umask.
        for (const mode_t mask : { 0277, 0777, 0077, 0022, 0000 })
        {
            // The umask belongs to the whole process and is put back right after the open. Under
            // 0277 a requested 0600 would come out as 0400, and under 0777 as 0, so the mode has
            // to be set apart from creation.
            const auto previous = ::umask (mask);
            // Closed at the end of each round, so the object is made anew under the next umask.
            SharedMemory memory;
            const bool opened = memory.open ("masked", size);
            ::umask (previous);
            // The message shows the umask in decimal: 0277 appears as 191.
            if (! opened)
                return "not opened under umask " + std::to_string (mask);
            if (modeOf (sessionObjectName ("masked")) != 0600 || modeOf ("/" + zarvek::platform::sessionObjectPrefix() + "locks") != 0600)
                return "not the owner's alone under umask " + std::to_string (mask);
        }
        return "";
    }));
}
} // namespace
