/*
 * Implements a lock between processes by swapping a word in shared memory from 0 to a value that
 * names this process. The constructor retries until it gets the word, takes it over from a process
 * that has ended, or runs out of time. Once it holds the lock, it clears the slots of retired ids
 * before the caller can read the directory.
 */
#include "console/DirectoryLock.h"

#include "console/DirectoryEntries.h"
#include "console/InstanceIds.h"
#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"
#include "platform/Process.h"

#include <atomic>
#include <thread>

namespace zarvek::console
{
namespace
{
    using Clock = std::chrono::steady_clock;
    using D = layout::Directory;
    using R = layout::Retirement;

    constexpr auto backOffPeriod = std::chrono::seconds (1);

    std::atomic<Clock::rep> lastTimeout { 0 };

    bool holderHasEnded (std::uint64_t holder)
    {
        // A holder in this process is never treated as ended, so the liveness check is made for
        // other processes only.
        return processIdOf (holder) != platform::sessionProcessId() && ! isProcessAlive (processIdOf (holder));
    }
} // namespace

std::uint64_t DirectoryLock::lockValueOfThisProcess() noexcept
{
    // Adding 1 keeps the word from being 0, which means free. Process id 5 gives 21474836481. All
    // locks of one process share this value, so it does not tell threads apart.
    return (static_cast<std::uint64_t> (platform::sessionProcessId()) << 32) + 1;
}

Clock::time_point DirectoryLock::lastTimedOutWait() noexcept
{
    return Clock::time_point (Clock::duration (lastTimeout.load()));
}

DirectoryLock::DirectoryLock (std::uint8_t* directoryView, std::uint8_t* retirementView, int timeoutMs)
    : directory (directoryView),
      retirement (retirementView),
      lockValue (lockValueOfThisProcess())
{
    if (directory == nullptr)
        return;

    const auto start = Clock::now();
    auto timeout = std::chrono::milliseconds (timeoutMs);
    // With a timeout of 0 the loop still tries once, including the takeover, because the time is
    // checked last.
    if (start < lastTimedOutWait() + backOffPeriod)
        timeout = std::chrono::milliseconds (0);

    for (;;)
    {
        if (shared::compareExchange<std::uint64_t> (directory, D::lockWord, 0, lockValue))
        {
            isAcquired = true;
            break;
        }

        const auto holder = shared::load64 (directory, D::lockWord);
        // The swap expects the ended holder's exact value, so of several waiters that see it only
        // one takes over.
        if (holder != 0 && holderHasEnded (holder)
            && shared::compareExchange<std::uint64_t> (directory, D::lockWord, holder, lockValue))
        {
            isAcquired = true;
            break;
        }

        if (Clock::now() >= start + timeout)
            break;
        std::this_thread::yield();
    }

    // Single tries during the back-off do not renew the time. Otherwise frequent callers could
    // prolong the back-off without end.
    if (! isAcquired && timeout.count() > 0)
        lastTimeout.store (Clock::now().time_since_epoch().count());

    if (isAcquired)
        processRetirements();
}

DirectoryLock::~DirectoryLock()
{
    release();
}

void DirectoryLock::release() noexcept
{
    // Only a word that still holds this lock is cleared: a directory set up afresh meanwhile
    // (by a new opener of a damaged one) may already belong to another holder.
    if (isAcquired)
        shared::compareExchange<std::uint64_t> (directory, D::lockWord, lockValue, 0);
    isAcquired = false;
}

void DirectoryLock::processRetirements() noexcept
{
    // The flag is cleared before the list is read, so an id added later with the flag set again is
    // left for the next holder.
    if (retirement == nullptr || shared::exchange<std::uint8_t> (retirement, R::pendingFlag, 0) == 0)
        return;

    for (int i = 0; i < R::slotCount; ++i)
    {
        const auto id = shared::exchange<std::uint64_t> (retirement, R::slotsOffset + static_cast<std::size_t> (i) * R::slotSize, 0);
        // Free slots have owner 0, so an empty list entry must not reach the search below.
        if (id == 0)
            continue;

        for (int s = 0; s < D::slotCount; ++s)
            if (DirectorySlot slot (directory, s); slot.owner() == id)
                slot.clear();
    }
}
} // namespace zarvek::console
