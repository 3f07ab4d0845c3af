/*
 * Keeps track of the PRE instances in this process so that mix link can act across one console.
 * Each instance claims a slot and a list entry, publishes its link flag and group to the slot, and
 * releases both at the end. Audio threads work on the atomic slots alone, while the mutex guards
 * the entries that carry a link change to its receiver. A slot is trusted only while its serial
 * matches the caller's, and linkedCount follows the flags that are on.
 */
#include "InstanceRegistry.h"

#include "console/Connection.h"

#include <algorithm>

namespace zarvek::pre
{
InstanceRegistry::Claim InstanceRegistry::claim (const console::Connection& instance)
{
    Claim result;

    // Serial 0 marks a free slot, so a wrapped-around generation skips it.
    do
        result.serial = generation.fetch_add (1) + 1;
    while (result.serial == 0);

    for (int index = 0; index < numSlots; ++index)
    {
        auto& slot = slots[static_cast<size_t> (index)];
        std::int32_t expected = 0;
        // The exchange succeeds only on a serial of 0, so two instances claiming at once cannot
        // get the same slot.
        if (slot.serial.compare_exchange_strong (expected, result.serial))
        {
            slot.group.exchange (0);
            result.slot = index;
            break;
        }
    }

    const std::lock_guard<std::mutex> lock (mutex);
    // The instance is listed even when no slot was free, so link changes still reach it through
    // takePending.
    entries.push_back ({ &instance, 0, noPendingState });
    return result;
}

void InstanceRegistry::release (const console::Connection& instance, int slotIndex, std::int32_t serial)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const Entry& entry) { return entry.instance == &instance; }),
                       entries.end());
    }

    if (auto* slot = heldSlot (slotIndex, serial))
    {
        // Switching the flag off through exchangeMixLink takes it out of linkedCount. This comes
        // before the serial is cleared, as the slot can be claimed anew from then on.
        exchangeMixLink (*slot, false);
        slot->serial.exchange (0);
    }
}

void InstanceRegistry::publishSlot (int slotIndex, std::int32_t serial, bool mixLink, std::uint64_t group) noexcept
{
    if (auto* slot = heldSlot (slotIndex, serial))
    {
        slot->group.exchange (group);
        exchangeMixLink (*slot, mixLink);
    }
}

void InstanceRegistry::setSlotGroup (int slotIndex, std::int32_t serial, std::uint64_t group) noexcept
{
    if (auto* slot = heldSlot (slotIndex, serial))
        slot->group.exchange (group);
}

bool InstanceRegistry::anyLinked (std::uint64_t group) const noexcept
{
    // Group 0 means no console. The counter spares the scan of 128 slots when no flag is on
    // anywhere.
    if (group == 0 || linkedCount.load() <= 0)
        return false;

    return std::any_of (slots.begin(), slots.end(),
                        [group] (const Slot& slot)
                        { return slot.serial.load() != 0 && slot.group.load() == group && slot.mixLink.load(); });
}

void InstanceRegistry::setLinkForGroup (bool state, std::uint64_t group)
{
    if (group == 0)
        return;

    // The flags change first, so audio threads can see the new state without waiting for the
    // receivers to collect it below.
    for (auto& slot : slots)
        if (slot.serial.load() != 0 && slot.group.load() == group)
            exchangeMixLink (slot, state);

    const std::lock_guard<std::mutex> lock (mutex);
    for (auto& entry : entries)
    {
        if (entry.instance->currentGroup() == group)
        {
            // The group is kept with the state for takePending to compare: a change recorded for
            // group 7 is not delivered once the instance has moved to group 9.
            entry.group = group;
            entry.pending = state ? 1 : 0;
        }
    }
}

std::int32_t InstanceRegistry::takePending (const console::Connection& instance)
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto entry = std::find_if (entries.begin(), entries.end(),
                                     [&] (const Entry& e) { return e.instance == &instance; });
    if (entry == entries.end())
        return noPendingState;

    // A state recorded for a console the instance has since left is dropped.
    const auto taken = entry->group == instance.currentGroup() ? entry->pending : noPendingState;
    // Cleared whether delivered or dropped, so one change is handed out at most once.
    entry->pending = noPendingState;
    return taken;
}

InstanceRegistry::Slot* InstanceRegistry::heldSlot (int slotIndex, std::int32_t serial) noexcept
{
    if (slotIndex < 0 || slotIndex >= numSlots || serial == 0)
        return nullptr;

    auto& slot = slots[static_cast<size_t> (slotIndex)];
    // A different serial means the slot was freed or has a new holder, which a late call must not
    // touch.
    return slot.serial.load() == serial ? &slot : nullptr;
}

void InstanceRegistry::exchangeMixLink (Slot& slot, bool state) noexcept
{
    const bool previous = slot.mixLink.exchange (state);
    // Only a real flip moves the counter: on, on, off adds 1, 0 and -1.
    if (previous != state)
        linkedCount.fetch_add (state ? 1 : -1);
}

InstanceRegistry& instanceRegistry()
{
    // The language makes this first-use construction thread-safe, even when several instances
    // start together.
    static InstanceRegistry registry;
    return registry;
}
} // namespace zarvek::pre
