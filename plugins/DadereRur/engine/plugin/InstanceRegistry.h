#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zarvek::console
{
class Connection;
}

namespace zarvek::pre
{
/** Every PRE of this loaded library, for mix link. The slots are lock-free so
    audio threads can publish and ask every block; the entry list is locked and
    carries mix-link changes to each instance's message thread. */
class InstanceRegistry
{
public:
    static constexpr int numSlots = 128;
    static constexpr std::int32_t noPendingState = -1;

    struct Claim
    {
        int slot = -1;
        std::int32_t serial = 0;
    };

    /** Takes the first free slot (slot -1 when all are held) and lists the
        instance, known by its console link. */
    Claim claim (const console::Connection& instance);

    /** Unlists the instance and frees the slot if it is still held with that serial. */
    void release (const console::Connection& instance, int slot, std::int32_t serial);

    /** Audio thread: the holder's mix-link state and console for this block. */
    void publishSlot (int slot, std::int32_t serial, bool mixLink, std::uint64_t group) noexcept;
    void setSlotGroup (int slot, std::int32_t serial, std::uint64_t group) noexcept;

    /** Whether any live slot of the console has mix link on. Lock-free. */
    bool anyLinked (std::uint64_t group) const noexcept;

    /** Sets the flag of every slot of the console at once and records the state
        for every listed instance now in that console; group 0 does nothing. */
    void setLinkForGroup (bool state, std::uint64_t group);

    /** The state recorded for the instance's current console, or -1; clears it. */
    std::int32_t takePending (const console::Connection& instance);

    int linkedSlotCount() const noexcept { return linkedCount.load(); }

private:
    struct Slot
    {
        std::atomic<std::int32_t> serial { 0 };
        std::atomic<bool> mixLink { false };
        std::atomic<std::uint64_t> group { 0 };
    };

    struct Entry
    {
        const console::Connection* instance;
        std::uint64_t group;
        std::int32_t pending;
    };

    Slot* heldSlot (int slot, std::int32_t serial) noexcept;
    void exchangeMixLink (Slot& slot, bool state) noexcept;

    std::array<Slot, numSlots> slots;
    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<std::int32_t> generation { 0 };
    std::atomic<std::int32_t> linkedCount { 0 };
};

/** The registry of this loaded library, made on first use. */
InstanceRegistry& instanceRegistry();
} // namespace zarvek::pre
