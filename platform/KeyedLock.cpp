#include "platform/KeyedLock.h"

#include "platform/SessionObjects.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;
    // Lock offsets must be non-negative file offsets.
    constexpr std::uint64_t offsetMask = 0x3fffffffffffffffull;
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

    int openLockFile()
    {
        const auto name = "/" + sessionObjectPrefix() + "locks";
        const int fd = ::shm_open (name.c_str(), O_RDWR | O_CREAT, ownerOnly);
        if (fd >= 0 && ! isPrivateObject (fd))
        {
            ::close (fd);
            return -1;
        }
        return fd;
    }
} // namespace

bool isPrivateObject (int fd) noexcept
{
    struct stat info {};
    return ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool setByteLock (int fd, short type, long long offset) noexcept
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t> (offset);
    lock.l_len = 1;
    return ::fcntl (fd, F_OFD_SETLK, &lock) == 0;
}

KeyedLock::KeyedLock (std::string_view key)
    : fd (openLockFile()),
      offset (static_cast<long long> (fnv1a (key) & offsetMask))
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

    if (! held)
        held = setByteLock (fd, F_WRLCK, offset);
    return held;
}

bool KeyedLock::lockFor (std::chrono::milliseconds timeout) noexcept
{
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (! tryLock())
    {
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
