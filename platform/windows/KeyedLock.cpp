/*
 * Guards a key between processes with a named mutex and inside one process with a named semaphore
 * that admits one holder. A Windows mutex lets its owner thread take it again, so the mutex alone
 * would let two locks on one thread both hold the key. Locking takes the semaphore first, then the
 * mutex; unlocking must happen on the thread that locked, because a mutex belongs to a thread.
 */
#include "platform/KeyedLock.h"

#include "platform/windows/WideText.h"

#include <string>
#include <windows.h>

namespace zarvek::platform
{
namespace
{
    constexpr LONG oneHolder = 1;

    HANDLE createProcessClaim (std::string_view key)
    {
        // Key "a" in process 42 gives "a process 42", so the locks of one process on one key share
        // a semaphore.
        const auto name = std::string (key) + " process " + std::to_string (::GetCurrentProcessId());
        return ::CreateSemaphoreW (nullptr, oneHolder, oneHolder, toWide (name).c_str());
    }

    /** Signalled, or abandoned by a holder that died (the system hands it on as held). */
    bool waitFor (HANDLE object, DWORD milliseconds) noexcept
    {
        const DWORD result = ::WaitForSingleObject (object, milliseconds);
        return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }

    DWORD millisecondsUntil (std::chrono::steady_clock::time_point deadline) noexcept
    {
        // Cut to whole milliseconds, so 2.9 ms left waits 2; a deadline already past gives 0,
        // which tests the object once without waiting.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<DWORD> (left.count()) : 0;
    }
} // namespace

KeyedLock::KeyedLock (std::string_view key)
    : mutex (::CreateMutexW (nullptr, FALSE, toWide (std::string (key)).c_str())),
      processClaim (createProcessClaim (key))
{
}

KeyedLock::~KeyedLock()
{
    // Closing a handle does not release what is held through it, so the release comes first.
    unlock();
    for (void* handle : { mutex, processClaim })
        if (handle != nullptr)
            ::CloseHandle (handle);
}

bool KeyedLock::isOpen() const noexcept
{
    return mutex != nullptr && processClaim != nullptr;
}

bool KeyedLock::tryLock() noexcept
{
    return lockFor (std::chrono::milliseconds (0));
}

bool KeyedLock::lockFor (std::chrono::milliseconds timeout) noexcept
{
    // Locks are not counted: a repeated call on a held lock succeeds, and one unlock frees it.
    if (held)
        return true;
    if (! isOpen())
        return false;

    // One deadline covers both waits: if the claim takes 30 of 100 ms, the mutex gets 70.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (! waitFor (processClaim, millisecondsUntil (deadline)))
        return false;

    // Without the mutex the claim goes back, or other locks on this key in the process would stay
    // shut out.
    if (! waitFor (mutex, millisecondsUntil (deadline)))
    {
        ::ReleaseSemaphore (processClaim, 1, nullptr);
        return false;
    }

    held = true;
    return true;
}

void KeyedLock::unlock() noexcept
{
    if (! held)
        return;
    ::ReleaseMutex (mutex);
    ::ReleaseSemaphore (processClaim, 1, nullptr);
    held = false;
}
} // namespace zarvek::platform
