#include "platform/Process.h"

#include "platform/KeyedLock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zarvek::platform
{
namespace
{
    /** The state letter of /proc/<pid>/stat, or 0 when it cannot be read. */
    char processState (std::uint32_t processId)
    {
        char path[48];
        std::snprintf (path, sizeof (path), "/proc/%u/stat", processId);

        FILE* file = std::fopen (path, "re");
        if (file == nullptr)
            return 0;

        char line[512] {};
        const auto length = std::fread (line, 1, sizeof (line) - 1, file);
        std::fclose (file);
        line[length] = 0;

        // The command name in parentheses may itself hold ") ": the state follows the last one.
        const char* close = std::strrchr (line, ')');
        return (close != nullptr && close[1] == ' ') ? close[2] : 0;
    }

    // Session process ids are bytes of the lock file below its keyed locks (see openLockFile).
    constexpr std::uint32_t largestSessionProcessId = 0x7fffffffu;
    // Two living processes draw the same id once in about 2^31 draws: a few draws always find a free one.
    constexpr int drawAttempts = 16;

    std::uint32_t drawSessionProcessId() noexcept
    {
        std::uint32_t bits = 0;
        if (::getrandom (&bits, sizeof (bits), GRND_NONBLOCK) != static_cast<ssize_t> (sizeof (bits)))
            bits = static_cast<std::uint32_t> (std::chrono::steady_clock::now().time_since_epoch().count()) ^ (static_cast<std::uint32_t> (::getpid()) << 16);
        bits &= largestSessionProcessId;
        return bits == 0 ? 1 : bits;
    }

    bool sameFile (int one, int other) noexcept
    {
        struct stat a {}, b {};
        return ::fstat (one, &a) == 0 && ::fstat (other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    /** This process's mark: a lock on its id's byte, held through one description of the
        lock file for the process's life, and a second description through which every
        process's mark shows, this one's too (a description never conflicts with itself). */
    struct SessionMark
    {
        /** Under the mutex: a forked child has its parent's descriptions, and with them its
            parent's mark; it lets go of its copies and draws an id of its own. */
        void followFork() noexcept
        {
            if (owner.load() == ::getpid())
                return;
            for (int* fd : { &holder, &probe })
                if (*fd >= 0)
                    ::close (std::exchange (*fd, -1));
            id.store (0);
            owner.store (::getpid());
        }

        /** Under the mutex. */
        void markIfNeeded() noexcept
        {
            if (id.load() != 0)
                return;
            const int fd = openLockFile();
            if (fd < 0)
                return;
            for (int attempt = 0; attempt < drawAttempts; ++attempt)
            {
                const auto candidate = drawSessionProcessId();
                if (setByteLock (fd, F_WRLCK, candidate))
                {
                    holder = fd;
                    id.store (candidate);
                    return;
                }
            }
            ::close (fd);
        }

        /** Under the mutex: the description to look through, -1 when there is none. */
        int probeFile() noexcept
        {
            if (probe < 0)
                probe = openLockFile();
            return probe;
        }

        std::mutex mutex;
        std::atomic<std::uint32_t> id { 0 };
        std::atomic<pid_t> owner { 0 };
        int holder = -1;
        int probe = -1;
    };

    /** Never destroyed: a thread of a host that exits without ending it (a console's maintenance
        thread, say) may still ask about liveness while static objects go; the system closes
        the descriptions, and with them drops the mark, when the process ends. */
    SessionMark& sessionMark()
    {
        static auto* const mark = new SessionMark;
        return *mark;
    }
} // namespace

std::uint32_t currentProcessId() noexcept
{
    return static_cast<std::uint32_t> (::getpid());
}

bool isProcessAlive (std::uint32_t processId) noexcept
{
    // 0 and ids above INT_MAX name no process; passed to kill they would mean a
    // whole process group, or every process.
    if (processId == 0 || processId > static_cast<std::uint32_t> (INT_MAX))
        return false;

    if (::kill (static_cast<pid_t> (processId), 0) != 0 && errno == ESRCH)
        return false;

    const char state = processState (processId);
    return state != 'Z' && state != 'X' && state != 'x';
}

std::uint32_t sessionProcessId() noexcept
{
    auto& mark = sessionMark();
    if (mark.owner.load() == ::getpid())
        if (const auto id = mark.id.load(); id != 0)
            return id;

    const std::lock_guard<std::mutex> lock (mark.mutex);
    mark.followFork();
    mark.markIfNeeded();
    return mark.id.load();
}

bool isSessionProcessAlive (std::uint32_t id) noexcept
{
    if (id == 0 || id > largestSessionProcessId)
        return false;

    auto& mark = sessionMark();
    const std::lock_guard<std::mutex> lock (mark.mutex);
    mark.followFork();
    const int probe = mark.probeFile();
    if (probe < 0)
        return true;

    struct flock held {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    held.l_start = static_cast<off_t> (id);
    held.l_len = 1;
    return ::fcntl (probe, F_OFD_GETLK, &held) != 0 || held.l_type != F_UNLCK;
}

void keepSessionMark() noexcept
{
    auto& mark = sessionMark();
    const std::lock_guard<std::mutex> lock (mark.mutex);
    mark.followFork();
    if (mark.id.load() == 0)
    {
        mark.markIfNeeded();
        return;
    }

    const int named = openLockFile();
    if (named < 0)
        return;
    if (sameFile (named, mark.holder))
    {
        ::close (named);
        return;
    }

    // Another process holding this id there already (a new one that drew it) keeps it;
    // this one tries again at the next round.
    if (! setByteLock (named, F_WRLCK, mark.id.load()))
    {
        ::close (named);
        return;
    }
    ::close (std::exchange (mark.holder, named));
    if (mark.probe >= 0)
        ::close (std::exchange (mark.probe, -1));
}
} // namespace zarvek::platform
