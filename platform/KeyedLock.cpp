/*
 * Hashes a key to one byte of the user's lock file and locks that byte. Each KeyedLock opens its
 * own description, so two in one process exclude each other too. lockFor polls tryLock, and held
 * records whether the byte is theirs.
 */
#include "platform/KeyedLock.h"

#include "platform/SessionObjects.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    // Above every session process's mark; offsets must stay non-negative file offsets.
    constexpr std::uint64_t firstKeyOffset = 1ull << 32;
    // The largest offset, 2^32 + 2^61 - 1, still fits a signed 64-bit value.
    constexpr std::uint64_t keyOffsetMask = (1ull << 61) - 1;
    // Holders keep a keyed lock for microseconds; polling this often costs nothing.
    constexpr auto pollInterval = std::chrono::microseconds (100);

    std::uint64_t fnv1a (std::string_view text)
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (const char c : text)
        {
            hash ^= static_cast<unsigned char> (c);
            hash *= 0x100000001b3ull;
        }
        return hash;
    }
} // namespace

int openLockFile()
{
    const auto name = "/" + sessionObjectPrefix() + "locks";
    const int fd = openSessionObject (name, O_RDWR | O_CREAT | O_EXCL);
    // EEXIST means the file was already made, so it is opened without creating.
    return (fd < 0 && errno == EEXIST) ? openSessionObject (name, O_RDWR) : fd;
}

bool setByteLock (int fd, short type, long long offset) noexcept
{
    // The empty braces also zero l_pid, which open-file-description locks require.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t> (offset);
    lock.l_len = 1;
    return ::fcntl (fd, F_OFD_SETLK, &lock) == 0;
}

KeyedLock::KeyedLock (std::string_view key)
    : fd (openLockFile()),
      offset (static_cast<long long> (firstKeyOffset + (fnv1a (key) & keyOffsetMask)))
{
}

bool KeyedLock::isOpen() const noexcept
{
    return fd >= 0;
}

KeyedLock::~KeyedLock()
{
    unlock();
    if (fd >= 0)
        ::close (fd);
}

bool KeyedLock::tryLock() noexcept
{
    if (fd < 0)
        return false;

    // Locking again while held returns true without counting: one unlock releases it.
    if (! held)
        held = setByteLock (fd, F_WRLCK, offset);
    return held;
}

bool KeyedLock::lockFor (std::chrono::milliseconds timeout) noexcept
{
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (! tryLock())
    {
        // Checked after an attempt, so a zero timeout still tries once.
        if (fd < 0 || std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for (pollInterval);
    }
    return true;
}

void KeyedLock::unlock() noexcept
{
    if (held)
        setByteLock (fd, F_UNLCK, offset);
    held = false;
}
} // namespace zarvek::platform
