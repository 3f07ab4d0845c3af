#pragma once

#include <chrono>
#include <string_view>

namespace zarvek::platform
{
/** An exclusive lock between processes of this user, named by a key.

    It excludes every other holder, a second one on the same thread included, and
    a holder that dies can never leave it stuck.

    On POSIX systems every key is one byte of the user's lock file, locked with an
    open-file-description lock: the kernel drops it when the holder closes the file
    or dies, and the one lock file serves any number of names without leaving a file
    behind per name. Two keys that hash to the same byte only share waiting, never
    correctness.

    On Windows the key names a mutex of the log-on session, which the system hands
    on, marked abandoned, when its holder dies. A mutex counts again for the thread
    that holds it, so each process also claims the key through a semaphore of one
    count, named for the key and the process: every module of the process (both
    plug-ins in one host) finds the same one, and it never counts twice.

    Internal to the platform layer: the named mutex (and, on POSIX, the lifetime
    guard of shared memory) are built on it. */
class KeyedLock
{
public:
    explicit KeyedLock (std::string_view key);
    ~KeyedLock();

    KeyedLock (const KeyedLock&) = delete;
    KeyedLock& operator= (const KeyedLock&) = delete;

    /** False when the lock cannot be made (on POSIX: the user's lock file cannot be
        opened or is not private). */
    bool isOpen() const noexcept;

    bool tryLock() noexcept;

    /** Polls until the lock is had or the timeout has passed. */
    bool lockFor (std::chrono::milliseconds timeout) noexcept;

    void unlock() noexcept;

private:
#if defined(_WIN32)
    void* mutex = nullptr;     ///< the session's mutex for the key
    void* processClaim = nullptr; ///< this process's semaphore for the key
#else
    int fd = -1;
    long long offset = 0;
#endif
    bool held = false;
};

#if ! defined(_WIN32)
/** Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) an open-file-description lock on one
    byte without waiting; false when another description holds a conflicting lock. */
bool setByteLock (int fd, short type, long long offset) noexcept;

/** The user's lock file, made when missing, in a description of its own; -1 when it
    cannot be had (its name taken by something else, say). Keyed locks lie at offsets from
    2^32 up; the bytes below belong to the session processes' marks (see sessionProcessId). */
int openLockFile();
#endif
} // namespace zarvek::platform
