#pragma once

#include <chrono>
#include <cstdint>

namespace zarvek::console
{
/** The cross-process lock over the directory, disconnect and model-link segments:
    a spin lock on the directory header's lock word, claimed with the holder's
    session process id (see platform::sessionProcessId) so that a holder that died,
    in any PID namespace, can be found out and its lock taken.

    Scoped: acquires in the constructor (check acquired()), releases at the end.
    Not re-entrant. After one acquisition times out, every attempt in the next
    second makes a single try, so a stuck holder cannot stall each caller for the
    whole timeout. Whoever acquires also clears the directory slots of the ids
    waiting in the retirement list. Never on the audio thread. */
class DirectoryLock
{
public:
    DirectoryLock (std::uint8_t* directoryView, std::uint8_t* retirementView, int timeoutMs);
    ~DirectoryLock();

    DirectoryLock (const DirectoryLock&) = delete;
    DirectoryLock& operator= (const DirectoryLock&) = delete;

    bool acquired() const noexcept { return isAcquired; }

    /** Gives the lock back before the end of the scope. */
    void release() noexcept;

    /** The directory was set up afresh under this lock, its lock word with it: the
        lock is free already (or another's by now) and is not released again. */
    void forgetAfterReset() noexcept { isAcquired = false; }

    /** The lock word of a holder in this process. */
    static std::uint64_t lockValueOfThisProcess() noexcept;

    /** When the last acquisition of this process that waited gave up. */
    static std::chrono::steady_clock::time_point lastTimedOutWait() noexcept;

private:
    void processRetirements() noexcept;

    std::uint8_t* directory;
    std::uint8_t* retirement;
    std::uint64_t lockValue;
    bool isAcquired = false;
};
} // namespace zarvek::console
