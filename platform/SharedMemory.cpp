#include "platform/SharedMemory.h"

#include "platform/KeyedLock.h"
#include "platform/SessionObjects.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zarvek::platform
{
namespace
{
    constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

    // Where shm_open keeps its objects on Linux: read only to find abandoned ones.
    constexpr const char* objectFolder = "/dev/shm";

    // Every process that has the object mapped holds a shared lock on this byte
    // of it; an exclusive lock on it succeeds only for a process that is alone.
    constexpr long long userByte = 0;

    // Openers and closers hold the guard for a few system calls; a holder that
    // is stuck (stopped, not dead) makes an open fail rather than hang.
    constexpr auto guardTimeout = std::chrono::milliseconds (50);

    std::string lifetimeKey (const std::string& objectName) { return "lifetime " + objectName; }

    /** Joins the users of the object; a process that finds itself alone gets it
        zeroed at full size, as if the object were new. */
    bool joinUsers (int fd, std::size_t size)
    {
        if (setByteLock (fd, F_WRLCK, userByte))
        {
            if (::ftruncate (fd, 0) != 0 || ::ftruncate (fd, static_cast<off_t> (size)) != 0)
                return false;
        }
        else
        {
            struct stat info {};
            if (::fstat (fd, &info) != 0 || info.st_size != static_cast<off_t> (size))
                return false;
        }
        return setByteLock (fd, F_RDLCK, userByte);
    }

    /** Under the guard: removes the name when no other open description of the
        object (no other mapping, here or elsewhere) holds a user lock. */
    void unlinkIfLastUser (int fd, const std::string& objectName)
    {
        if (setByteLock (fd, F_WRLCK, userByte))
            ::shm_unlink (objectName.c_str());
    }
} // namespace

SharedMemory::~SharedMemory()
{
    close();
}

SharedMemory::SharedMemory (SharedMemory&& other) noexcept
    : address (std::exchange (other.address, nullptr)),
      bytes (std::exchange (other.bytes, 0)),
      objectName (std::move (other.objectName))
{
}

SharedMemory& SharedMemory::operator= (SharedMemory&& other) noexcept
{
    if (this != &other)
    {
        close();
        address = std::exchange (other.address, nullptr);
        bytes = std::exchange (other.bytes, 0);
        objectName = std::move (other.objectName);
    }
    return *this;
}

bool SharedMemory::open (std::string_view name, std::size_t size)
{
    close();
    if (size == 0)
        return false;

    static std::once_flag sweptOnce;
    std::call_once (sweptOnce, [] { removeAbandoned(); });

    objectName = sessionObjectName (name);
    KeyedLock guard (lifetimeKey (objectName));
    if (! guard.lockFor (guardTimeout))
        return false;

    int fd = ::shm_open (objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, ownerOnly);
    if (fd < 0 && errno == EEXIST)
        fd = ::shm_open (objectName.c_str(), O_RDWR, 0);
    if (fd < 0)
        return false;

    if (isPrivateObject (fd) && joinUsers (fd, size))
    {
        void* mapped = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED)
        {
            address = mapped;
            bytes = size;
        }
        else
        {
            unlinkIfLastUser (fd, objectName);
        }
    }

    // The mapping keeps the open file description, and with it the user lock,
    // until it is unmapped: no descriptor stays open per segment.
    ::close (fd);
    return address != nullptr;
}

void SharedMemory::close() noexcept
{
    if (address == nullptr)
        return;

    // Without the guard the object stays; whoever opens it next while alone
    // starts it afresh, and the sweep removes it otherwise.
    KeyedLock guard (lifetimeKey (objectName));
    const bool guarded = guard.lockFor (guardTimeout);

    ::munmap (address, bytes);
    address = nullptr;
    bytes = 0;

    if (! guarded)
        return;

    if (const int fd = ::shm_open (objectName.c_str(), O_RDWR, 0); fd >= 0)
    {
        if (isPrivateObject (fd))
            unlinkIfLastUser (fd, objectName);
        ::close (fd);
    }
}

void SharedMemory::removeAbandoned()
{
    DIR* folder = ::opendir (objectFolder);
    if (folder == nullptr)
        return;

    // This namespace's objects only (all of the user's outside a test namespace).
    const auto prefix = sessionObjectName ("").substr (1);
    const auto lockFile = sessionObjectPrefix() + "locks";

    while (const dirent* entry = ::readdir (folder))
    {
        const std::string_view entryName (entry->d_name);
        if (entryName.substr (0, prefix.size()) != prefix || entryName == lockFile)
            continue;

        const auto candidate = "/" + std::string (entryName);
        KeyedLock guard (lifetimeKey (candidate));
        if (! guard.tryLock())
            continue;

        const int candidateFd = ::shm_open (candidate.c_str(), O_RDWR, 0);
        if (candidateFd < 0)
            continue;

        if (isPrivateObject (candidateFd))
            unlinkIfLastUser (candidateFd, candidate);
        ::close (candidateFd);
    }

    ::closedir (folder);
}
} // namespace zarvek::platform
