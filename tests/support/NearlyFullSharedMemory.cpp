/*
 * Gives a process a small tmpfs over /dev/shm, filled up to a chosen remainder, and runs checks
 * inside it. enterNearlyFullSharedMemory changes the calling process for good, so
 * checkInNearlyFullSharedMemory forks first and gets the check's text back through a pipe. The
 * filler file ties entering to making room: unlinking it frees its pages.
 */
#include "support/NearlyFullSharedMemory.h"

#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    constexpr const char* folder = "/dev/shm";
    constexpr const char* fillerName = "/filler";

    bool writeFile (const char* path, const std::string& text)
    {
        const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write (fd, text.data(), text.size()) == static_cast<ssize_t> (text.size());
        ::close (fd);
        return written;
    }

    /** A mount namespace of its own: directly as root, else inside a user namespace that
        maps the user and group to themselves. */
    bool enterMountNamespace()
    {
        if (::unshare (CLONE_NEWNS) == 0)
            return true;

        // Read before the user namespace is made: inside one without maps both calls return the
        // overflow id.
        const auto user = ::geteuid();
        const auto group = ::getegid();
        // An unprivileged process may write gid_map only after setgroups is denied. A map line
        // such as "1000 1000 1" maps one id to itself.
        return ::unshare (CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeFile ("/proc/self/setgroups", "deny")
            && writeFile ("/proc/self/uid_map", std::to_string (user) + " " + std::to_string (user) + " 1")
            && writeFile ("/proc/self/gid_map", std::to_string (group) + " " + std::to_string (group) + " 1");
    }
} // namespace

bool enterNearlyFullSharedMemory (std::size_t capacity, std::size_t freeBytes)
{
    // Private first, so that the new mount never reaches the namespace it was copied from.
    if (! enterMountNamespace() || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;

    const auto options = "size=" + std::to_string (capacity) + ",mode=1777";
    if (::mount ("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return false;

    if (freeBytes >= capacity)
        return true;
    const int filler = ::open ((std::string (folder) + fillerName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // posix_fallocate reserves the pages, where merely setting a size would leave a sparse file
    // that takes no room. With a capacity of 1048576 and 65536 free, the filler takes 983040
    // bytes.
    const bool filled = filler >= 0 && ::posix_fallocate (filler, 0, static_cast<off_t> (capacity - freeBytes)) == 0;
    if (filler >= 0)
        ::close (filler);
    return filled;
}

bool makeRoomInSharedMemory (const std::string& sharedFolder)
{
    return ::unlink ((sharedFolder + fillerName).c_str()) == 0;
}

ForkedOutcome checkInNearlyFullSharedMemory (std::size_t capacity, std::size_t freeBytes, const std::function<std::string()>& check)
{
    int ends[2] {};
    // Reported as run, with a failure, so that it does not pass for a system without private
    // folders.
    if (::pipe (ends) != 0)
        return { true, 0, "no pipe to the child" };

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (ends[0]);
        if (! enterNearlyFullSharedMemory (capacity, freeBytes))
            ::_exit (noPrivateSharedMemory);
        const auto failure = check();
        // An empty text writes 0 bytes, which counts as told.
        const bool told = ::write (ends[1], failure.data(), failure.size()) == static_cast<ssize_t> (failure.size());
        ::_exit (told ? 0 : 1);
    }

    ::close (ends[1]);
    ForkedOutcome outcome;
    char buffer[512];
    // Reads to the end before waiting: a child with more text than the pipe holds would block in
    // write and never exit.
    for (ssize_t got; (got = ::read (ends[0], buffer, sizeof (buffer))) > 0;)
        outcome.failure.append (buffer, static_cast<std::size_t> (got));
    ::close (ends[0]);

    int status = 0;
    ::waitpid (child, &status, 0);
    outcome.ran = ! (WIFEXITED (status) && WEXITSTATUS (status) == noPrivateSharedMemory);
    outcome.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return outcome;
}

std::string sharedMemoryFolderOf (unsigned processId)
{
    return "/proc/" + std::to_string (processId) + "/root" + folder;
}
} // namespace zarvek::test
