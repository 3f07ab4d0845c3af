#include "platform/SharedMemory.h"

#include "platform/KeyedLock.h"
#include "platform/SessionObjects.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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
#include <vector>

namespace zarvek::platform
{
namespace
{
    // Every process that has the object mapped holds a shared lock on this byte
    // of it; an exclusive lock on it succeeds only for a process that is alone.
    constexpr long long userByte = 0;

    std::string lifetimeKey (const std::string& objectName) { return "lifetime " + objectName; }

    /** The object behind a descriptor, as a name lookup finds it again. */
    struct ObjectIdentity
    {
        std::uint64_t device = 0, inode = 0;
    };

    /** Under the guard: removes the name when no other open description of the
        object (no other mapping, here or elsewhere) holds a user lock. */
    void unlinkIfLastUser (int fd, const std::string& objectName)
    {
        if (setByteLock (fd, F_WRLCK, userByte))
            ::shm_unlink (objectName.c_str());
    }

    /** Joins the users of the object. A process that finds itself alone gets a new object
        (or one left at another size) at full size, to be zeroed in place once mapped. One
        found at another size while others use it is set back to its size too: every user
        maps the name at that one size, so growing it back costs no mapping anything (the
        pages past a cut come back as zeros) and neither does cutting off what another
        process added (no user maps it). So whoever comes next meets the others again.
        Every page is given its memory here or the object is not joined: on a full memory
        file system a page that has none is a bus error at its first touch, not an error
        of a call. */
    bool joinUsers (int fd, std::size_t size, bool& alone, ObjectIdentity& identity)
    {
        alone = setByteLock (fd, F_WRLCK, userByte);
        struct stat info {};
        if (::fstat (fd, &info) != 0)
            return false;
        if (info.st_size != static_cast<off_t> (size) && ::ftruncate (fd, static_cast<off_t> (size)) != 0)
            return false;
        if (::posix_fallocate (fd, 0, static_cast<off_t> (size)) != 0)
            return false;
        identity = { static_cast<std::uint64_t> (info.st_dev), static_cast<std::uint64_t> (info.st_ino) };
        return setByteLock (fd, F_RDLCK, userByte);
    }

    /** Under the guard: the object of that name, created when missing, with this process
        among its users; -1 when it cannot be had. A name that leads to anything but this
        user's private object (a pipe, a link, a folder, another user's object) is never
        opened further than a look at what it is. An object nobody else uses that cannot be
        given its memory goes again, so that no opener meets it half made. */
    int openAsUser (const std::string& objectName, std::size_t size, bool& alone, ObjectIdentity& identity)
    {
        int fd = openSessionObject (objectName, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0 && errno == EEXIST)
            fd = openSessionObject (objectName, O_RDWR);
        if (fd < 0)
            return -1;

        if (joinUsers (fd, size, alone, identity))
            return fd;

        unlinkIfLastUser (fd, objectName);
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

    /** The object's file in the shared-memory folder. */
    std::string pathOf (const std::string& objectName)
    {
        return sessionObjectFolder + objectName;
    }

    // The sweep for abandoned objects runs in a constructor, on a host's message thread:
    // however many objects lie in the folder, it stops after this much work. What it has
    // not reached the next process's sweep takes on, from another place in the listing.
    constexpr auto sweepBudget = std::chrono::milliseconds (20);

    /** The names in the shared-memory folder that start with the prefix. */
    std::vector<std::string> namesStartingWith (DIR* folder, const std::string& prefix)
    {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir (folder))
        {
            const std::string_view name (entry->d_name);
            if (name.substr (0, prefix.size()) == prefix)
                names.emplace_back (name);
        }
        return names;
    }

    /** Removes the object when it is this user's own and no process has it open. Only a
        look at what the name leads to (no open) for anything else: another user's objects
        cost the sweep next to nothing. */
    void removeIfAbandoned (int folder, const std::string& name)
    {
        struct stat info {};
        if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! isPrivateObject (info))
            return;

        const auto candidate = "/" + name;
        KeyedLock guard (lifetimeKey (candidate));
        if (! guard.tryLock())
            return;

        if (const int fd = openSessionObject (candidate, O_RDWR); fd >= 0)
        {
            unlinkIfLastUser (fd, candidate);
            ::close (fd);
        }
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
    // Not one access before the bus-error handler knows the mapping.
    const int slot = mapped != MAP_FAILED ? guardMapping (mapped, size) : -1;
    if (slot >= 0)
    {
        // Still under the guard, so nobody attaches before it is zeroed.
        if (alone)
            std::memset (mapped, 0, size);
        address = mapped;
        bytes = size;
        device = identity.device;
        inode = identity.inode;
        guardSlot = slot;
    }
    else
    {
        if (mapped != MAP_FAILED)
            ::munmap (mapped, size);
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

    // A look at the name, never an open: whatever another process put there (a pipe whose
    // open would wait for a writer, say) cannot hold this caller up.
    struct stat info {};
    if (::lstat (pathOf (objectName).c_str(), &info) != 0)
        // Gone; anything else (out of memory, say) tells nothing about the name.
        return errno == ENOENT ? Fault::nameLost : Fault::none;

    // Taken by something that is not this user's private object (a pipe, a link, a folder,
    // another user's object), or by another object of this user.
    if (! isPrivateObject (info) || static_cast<std::uint64_t> (info.st_dev) != device
        || static_cast<std::uint64_t> (info.st_ino) != inode)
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

    if (const int fd = openSessionObject (objectName, O_RDWR); fd >= 0)
    {
        unlinkIfLastUser (fd, objectName);
        ::close (fd);
    }
}

void SharedMemory::removeAbandoned()
{
    DIR* folder = ::opendir (sessionObjectFolder);
    if (folder == nullptr)
        return;

    // This namespace's objects only (all of the user's outside a test namespace).
    const auto names = namesStartingWith (folder, sessionObjectName ("").substr (1));
    const auto lockFile = sessionObjectPrefix() + "locks";
    const auto giveUp = std::chrono::steady_clock::now() + sweepBudget;

    // From a place of its own in the listing: objects that cannot go (in use, or another
    // user's under this user's prefix) never keep every sweep from those behind them.
    const auto start = names.empty() ? 0 : static_cast<std::size_t> (giveUp.time_since_epoch().count()) % names.size();
    for (std::size_t i = 0; i < names.size() && std::chrono::steady_clock::now() < giveUp; ++i)
        if (const auto& name = names[(start + i) % names.size()]; name != lockFile)
            removeIfAbandoned (::dirfd (folder), name);

    ::closedir (folder);
}
} // namespace zarvek::platform
