#pragma once

#include "platform/KeyedLock.h"

#include <chrono>
#include <string_view>

namespace zarvek::platform
{
/** A named mutex shared by the processes of this user's session.

    A holder that dies releases it: the next waiter simply gets it, as with an
    abandoned mutex elsewhere. Not re-entrant. */
class InterProcessMutex
{
public:
    explicit InterProcessMutex (std::string_view name);

    /** False when the mutex could not be created. */
    bool isOpen() const noexcept { return lock.isOpen(); }

    /** Waits at most the timeout; true when the caller now holds the mutex. */
    bool lockFor (std::chrono::milliseconds timeout) noexcept { return lock.lockFor (timeout); }

    void unlock() noexcept { lock.unlock(); }

private:
    KeyedLock lock;
};
} // namespace zarvek::platform
