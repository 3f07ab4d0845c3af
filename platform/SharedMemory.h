#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvek::platform
{
/** A named block of memory shared by the processes of this user's session.

    Lifetime follows the session-object rule of Windows: the memory lives while
    any process has it open. Whoever opens it while nobody else has it gets fresh,
    zero-filled memory, even when a process that died left it behind, and it goes
    with the last one to close it.

    On Windows it is a section of the paging file in the log-on session's
    namespace, whose handle stays open with the mapping (a section with only a
    mapped view loses its name), with the system's default security: the user's
    own. On POSIX systems it is a shared-memory object, zero-filled at its full size
    before anyone can map it, every page of it given its memory first, created readable
    and writable by its owner only whatever the umask; whatever else holds the name (an
    object that another user owns or could open, a pipe, a link, a folder) is refused
    without waiting on it.
    Every user maps a name at one size (its users put the size in the name): an
    object found at another size was resized by someone else and is set back to it,
    which no such mapping notices. One that another process cuts short under a mapping costs
    the mapping (see isDetached), never the process: a bus error there is caught. */
class SharedMemory
{
public:
    SharedMemory() = default;
    ~SharedMemory();

    SharedMemory (SharedMemory&& other) noexcept;
    SharedMemory& operator= (SharedMemory&& other) noexcept;
    SharedMemory (const SharedMemory&) = delete;
    SharedMemory& operator= (const SharedMemory&) = delete;

    /** Creates or attaches the named memory of exactly size bytes and maps all
        of it; false (and nothing open) when that fails, the system not having the
        memory for it included (a full memory file system: nothing is left behind, and
        a later open tries again). An object that another process cut short or made
        longer is set back to its size first. Waits at most that long for another
        process opening or closing the same object. */
    bool open (std::string_view name, std::size_t size, std::chrono::milliseconds wait = defaultWait);

    /** Unmaps; removes the object when no other process has it open. */
    void close() noexcept;

    bool isOpen() const noexcept { return address != nullptr; }

    /** Openers and closers hold an object for a few system calls; one that is stuck
        (stopped, not dead) makes an open fail after this rather than hang. */
    static constexpr std::chrono::milliseconds defaultWait { 50 };

    /** Another process cut the object short under this mapping: its addresses from the
        first page an access found cut now hold private zeros (reading them never faults)
        and nothing written there reaches anyone. Never on Windows, where a section keeps
        its size. */
    bool isDetached() const noexcept;

    /** What keeps this mapping from the object its name leads to now. */
    enum class Fault
    {
        none,
        cutShort, ///< detached (see isDetached)
        resized,  ///< the object is no longer the size it was mapped at
        nameLost  ///< the name was removed, or leads to another object now
    };

    /** Looks the name up (system calls, never an open) and holds what it leads to against
        this mapping: on POSIX systems the same private object of this user (device and
        inode) at the mapped size; anything else at the name is a lost name. Never a fault
        on Windows, where a section keeps its name and its size while it is open. */
    Fault findFault() const;

    /** Attaches the mapping to what the name leads to now: the same object is set back to
        its size (a mapping cut short maps it again); another one that took the name, or
        one created anew as open does when the name is free, is mapped at the same
        addresses (every pointer into the mapping stays good, and a thread reading it
        meanwhile reads the one object or the other); true when attached afterwards.
        A name that cannot be had (held elsewhere, another user's object) leaves the
        mapping as it was; a swap that fails leaves private zeros, detached. Waits at
        most that long for another process opening or closing the same object. */
    bool reattach (std::chrono::milliseconds wait);
    void* data() const noexcept { return address; }
    std::size_t size() const noexcept { return bytes; }

    /** Removes this user's objects that no process has open any more (left by
        processes that died), as many as a few milliseconds' work removes: however
        many objects the folder holds, the sweep ends soon, and the next process's
        goes on with the rest. Runs once per process on the first open; callable
        directly. Within a test namespace, only that namespace's objects. Nothing
        to do on Windows, where the system removes a section with its last handle. */
    static void removeAbandoned();

private:
    void* address = nullptr;
    std::size_t bytes = 0;
#if defined(_WIN32)
    void* section = nullptr;
#else
    std::string objectName;
    int guardSlot = -1;
    // The object mapped, to tell it from another one under its name.
    std::uint64_t device = 0, inode = 0;
#endif
};
} // namespace zarvek::platform
