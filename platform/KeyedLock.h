#pragma once

#include <chrono>
#include <string_view>

namespace zarvek::platform
{
/** An exclusive lock between processes of this user, named by a key.

    Every key is one byte of the user's lock file, locked with an open-file-
    description lock: the kernel drops it when the holder closes the file or
    dies, so a crashed holder can never leave it stuck, and the one lock file
    serves any number of names without leaving a file behind per name. Two keys
    that hash to the same byte only share waiting, never correctness.

    Internal to the platform layer: the named mutex and the lifetime guard of
    shared memory are built on it. */
class KeyedLock
{
public:
    explicit KeyedLock (std::string_view key);
    ~KeyedLock();

    KeyedLock (const KeyedLock&) = delete;
    KeyedLock& operator= (const KeyedLock&) = delete;

    /** False when the user's lock file cannot be opened or is not private. */
    bool isOpen() const noexcept { return fd >= 0; }

    bool tryLock() noexcept;

    /** Polls until the lock is had or the timeout has passed. */
    bool lockFor (std::chrono::milliseconds timeout) noexcept;

    void unlock() noexcept;

private:
    int fd = -1;
    long long offset = 0;
    bool held = false;
};

/** True when fd is a regular object owned by this user that nobody else may open. */
bool isPrivateObject (int fd) noexcept;

/** Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) an open-file-description lock on one
    byte without waiting; false when another description holds a conflicting lock. */
bool setByteLock (int fd, short type, long long offset) noexcept;
} // namespace zarvek::platform
