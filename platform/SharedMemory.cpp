#include "platform/SharedMemory.h"

#include "platform/KeyedLock.h"
#include "platform/SessionObjects.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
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

    std::string lifetimeKey (const std::string& objectName) { return "lifetime " + objectName; }

    /** The object behind a descriptor, as a name lookup finds it again. */
    struct ObjectIdentity
    {
        std::uint64_t device = 0, inode = 0;
    };

    /** Joins the users of the object. A process that finds itself alone gets a new object
        (or one left at another size) at full size, to be zeroed in place once mapped. One
        found at another size while others use it is set back to its size too: every user
        maps the name at that one size, so growing it back costs no mapping anything (the
        pages past a cut come back as zeros) and neither does cutting off what another
        process added (no user maps it). So whoever comes next meets the others again. */
    bool joinUsers (int fd, std::size_t size, bool& alone, ObjectIdentity& identity)
    {
        alone = setByteLock (fd, F_WRLCK, userByte);
        struct stat info {};
        if (::fstat (fd, &info) != 0)
            return false;
        if (info.st_size != static_cast<off_t> (size) && ::ftruncate (fd, static_cast<off_t> (size)) != 0)
            return false;
        identity = { static_cast<std::uint64_t> (info.st_dev), static_cast<std::uint64_t> (info.st_ino) };
        return setByteLock (fd, F_RDLCK, userByte);
    }

    /** Under the guard: the object of that name, created when missing, with this process
        among its users; -1 when it cannot be had. */
    int openAsUser (const std::string& objectName, std::size_t size, bool& alone, ObjectIdentity& identity)
    {
        int fd = ::shm_open (objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, ownerOnly);
        if (fd < 0 && errno == EEXIST)
            fd = ::shm_open (objectName.c_str(), O_RDWR, 0);
        if (fd < 0)
            return -1;

        if (isPrivateObject (fd) && joinUsers (fd, size, alone, identity))
            return fd;

        ::close (fd);
        return -1;
    }

    /** The process's mappings of shared objects, for the bus-error handler: a slot's
        start is 0 while free. Written on the threads that open and close, read in the
        handler, so everything is atomic and nothing allocates. */
    struct GuardedMapping
    {
        std::atomic<std::uintptr_t> start { 0 };
        std::atomic<std::size_t> size { 0 };
        std::atomic<bool> detached { false };
    };

    // Seven segments per instance and one per console: room for hundreds of instances.
    constexpr int guardedMappingCount = 4096;
    GuardedMapping guardedMappings[guardedMappingCount];

    struct sigaction previousBusErrorAction {};

    // Set before the handler is installed: sysconf is not async-signal-safe.
    std::uintptr_t pageSize = 0;

    /** A bus error in a mapping of ours means another process cut the object short
        under it: the pages from the one that faulted to the mapping's end get private
        zero pages instead (the same addresses, so every pointer into them stays good),
        the access is retried on them and the mapping counts as detached. The pages
        before it stay shared, as what they hold still is: a directory lock taken in the
        first page, say, is given back there. Any other bus error goes to whoever handled
        it before. Only async-signal-safe calls. */
    void onBusError (int signal, siginfo_t* info, void* context)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (info->si_addr);
        for (auto& mapping : guardedMappings)
        {
            const auto start = mapping.start.load (std::memory_order_acquire);
            const auto size = mapping.size.load (std::memory_order_acquire);
            if (start == 0 || address < start || address >= start + size)
                continue;

            const auto cut = address - (address - start) % pageSize;
            if (::mmap (reinterpret_cast<void*> (cut), start + size - cut, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            {
                mapping.detached.store (true, std::memory_order_release);
                return;
            }
        }

        if ((previousBusErrorAction.sa_flags & SA_SIGINFO) != 0 && previousBusErrorAction.sa_sigaction != nullptr)
            previousBusErrorAction.sa_sigaction (signal, info, context);
        else if (previousBusErrorAction.sa_handler != SIG_DFL && previousBusErrorAction.sa_handler != SIG_IGN)
            previousBusErrorAction.sa_handler (signal);
        else
            // Returning retries the access under the default action, which ends the process as it would have.
            ::sigaction (SIGBUS, &previousBusErrorAction, nullptr);
    }

    /** Installs the handler once; gives the signal back to its previous handler when
        this library is unloaded, if nobody took it over since. */
    struct BusErrorHandler
    {
        BusErrorHandler()
        {
            pageSize = static_cast<std::uintptr_t> (::sysconf (_SC_PAGESIZE));
            struct sigaction action {};
            action.sa_sigaction = onBusError;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset (&action.sa_mask);
            installed = ::sigaction (SIGBUS, &action, &previousBusErrorAction) == 0;
        }

        ~BusErrorHandler()
        {
            struct sigaction current {};
            if (installed && ::sigaction (SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
                && current.sa_sigaction == onBusError)
                ::sigaction (SIGBUS, &previousBusErrorAction, nullptr);
        }

        bool installed = false;
    };

    int guardMapping (void* address, std::size_t size)
    {
        static BusErrorHandler handler;
        for (int slot = 0; slot < guardedMappingCount; ++slot)
        {
            auto& mapping = guardedMappings[slot];
            std::uintptr_t expected = 0;
            // Claimed with a placeholder start, so the handler sees a whole entry or none.
            if (mapping.start.compare_exchange_strong (expected, 1, std::memory_order_acq_rel))
            {
                mapping.detached.store (false, std::memory_order_relaxed);
                mapping.size.store (size, std::memory_order_release);
                mapping.start.store (reinterpret_cast<std::uintptr_t> (address), std::memory_order_release);
                return slot;
            }
        }
        return -1;
    }

    void unguardMapping (int slot)
    {
        if (slot < 0)
            return;
        guardedMappings[slot].start.store (1, std::memory_order_release);
        guardedMappings[slot].size.store (0, std::memory_order_release);
        guardedMappings[slot].start.store (0, std::memory_order_release);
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
      objectName (std::move (other.objectName)),
      guardSlot (std::exchange (other.guardSlot, -1)),
      device (other.device),
      inode (other.inode)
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
        guardSlot = std::exchange (other.guardSlot, -1);
        device = other.device;
        inode = other.inode;
    }
    return *this;
}

bool SharedMemory::isDetached() const noexcept
{
    return guardSlot >= 0 && guardedMappings[guardSlot].detached.load (std::memory_order_acquire);
}

bool SharedMemory::open (std::string_view name, std::size_t size, std::chrono::milliseconds wait)
{
    close();
    if (size == 0)
        return false;

    static std::once_flag sweptOnce;
    std::call_once (sweptOnce, [] { removeAbandoned(); });

    objectName = sessionObjectName (name);
    KeyedLock guard (lifetimeKey (objectName));
    if (! guard.lockFor (wait))
        return false;

    bool alone = false;
    ObjectIdentity identity;
    const int fd = openAsUser (objectName, size, alone, identity);
    if (fd < 0)
        return false;

    void* mapped = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped != MAP_FAILED)
    {
        // Still under the guard, so nobody attaches before it is zeroed.
        if (alone)
            std::memset (mapped, 0, size);
        address = mapped;
        bytes = size;
        device = identity.device;
        inode = identity.inode;
        guardSlot = guardMapping (mapped, size);
    }
    else
    {
        unlinkIfLastUser (fd, objectName);
    }

    // The mapping keeps the open file description, and with it the user lock,
    // until it is unmapped: no descriptor stays open per segment.
    ::close (fd);
    return address != nullptr;
}

SharedMemory::Fault SharedMemory::findFault() const
{
    if (address == nullptr)
        return Fault::none;
    if (isDetached())
        return Fault::cutShort;

    const int fd = ::shm_open (objectName.c_str(), O_RDONLY, 0);
    if (fd < 0)
        // Gone, or another user's object now; anything else (out of descriptors, say)
        // tells nothing about the name.
        return errno == ENOENT || errno == EACCES ? Fault::nameLost : Fault::none;

    struct stat info {};
    const bool found = ::fstat (fd, &info) == 0;
    ::close (fd);
    if (! found)
        return Fault::none;
    if (static_cast<std::uint64_t> (info.st_dev) != device || static_cast<std::uint64_t> (info.st_ino) != inode)
        return Fault::nameLost;
    return info.st_size != static_cast<off_t> (bytes) ? Fault::resized : Fault::none;
}

bool SharedMemory::reattach (std::chrono::milliseconds wait)
{
    if (address == nullptr)
        return false;

    KeyedLock guard (lifetimeKey (objectName));
    if (! guard.lockFor (wait))
        return false;

    // Alone only in an object no one else maps, a new one among them: a mapping of the
    // same object keeps this process among its users.
    bool alone = false;
    ObjectIdentity identity;
    const int fd = openAsUser (objectName, bytes, alone, identity);
    if (fd < 0)
        return false;

    // The same object, whole under this mapping: opening set it back to its size, and
    // the mapping stays as it is.
    if (! isDetached() && identity.device == device && identity.inode == inode)
    {
        ::close (fd);
        return true;
    }

    // Marked before the swap: a bus error on the new mapping marks it detached again.
    auto& guarded = guardedMappings[guardSlot];
    guarded.detached.store (false, std::memory_order_release);

    // The same addresses, as the bus-error handler kept them: whatever points into the
    // mapping (an audio thread's reads included) reaches the shared object again. The
    // old pages go in the same call, so no access between finds nothing mapped.
    const bool mapped = ::mmap (address, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    if (mapped)
    {
        if (alone)
            std::memset (address, 0, bytes);
        device = identity.device;
        inode = identity.inode;
    }
    else
    {
        // A failed fixed mapping may have taken the old pages with it: private zeros again.
        ::mmap (address, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        guarded.detached.store (true, std::memory_order_release);
        unlinkIfLastUser (fd, objectName);
    }

    ::close (fd);
    return mapped;
}

void SharedMemory::close() noexcept
{
    if (address == nullptr)
        return;

    // Without the guard the object stays; whoever opens it next while alone
    // starts it afresh, and the sweep removes it otherwise.
    KeyedLock guard (lifetimeKey (objectName));
    const bool guarded = guard.lockFor (defaultWait);

    unguardMapping (std::exchange (guardSlot, -1));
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
