#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zarvek::test
{
/** A shared-memory folder of the calling process's own with little room left in it, as on a
    machine whose /dev/shm is nearly full: a memory file system of `capacity` bytes mounted
    over /dev/shm in a mount namespace of the process's own, where a filler file leaves
    `freeBytes` of it. Nothing outside the process (and the programs it starts) sees it.
    POSIX systems only.

    As root it takes a mount namespace; as any other user a user namespace of its own too,
    which maps the user to itself, so that object names and owners stay as they are. Call
    it in a process with a single thread (a child just forked, or a program about to start
    another) before it opens any shared memory. False when the system allows neither. */
bool enterNearlyFullSharedMemory (std::size_t capacity, std::size_t freeBytes);

/** Removes the filler, so that all of the capacity is free: in the calling process's own
    folder, or in a process's folder as another process sees it ("/proc/PID/root/dev/shm"). */
bool makeRoomInSharedMemory (const std::string& folder = "/dev/shm");

/** Where another process sees the shared-memory folder of a process that entered one. */
std::string sharedMemoryFolderOf (unsigned processId);

/** The exit code of nearly-full-shm when the system allows no such folder. */
inline constexpr int noPrivateSharedMemory = 77;

/** What a check run in a child process came to. */
struct ForkedOutcome
{
    bool ran = false;    ///< false when the system allows no private shared-memory folder
    int signal = 0;      ///< the signal that ended the child (a bus error, say); 0 when the check returned
    std::string failure; ///< what the check found wrong; empty when nothing
};

/** Runs the check in a child forked from this process, inside a nearly full shared memory of
    its own (see enterNearlyFullSharedMemory). The check returns what it found wrong, empty
    when nothing: a forked child reports no test results of its own. */
ForkedOutcome checkInNearlyFullSharedMemory (std::size_t capacity, std::size_t freeBytes, const std::function<std::string()>& check);
} // namespace zarvek::test
