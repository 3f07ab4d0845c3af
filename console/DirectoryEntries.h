/*
 * Gives typed access to single entries of three shared-memory segments. Each view works out the
 * address of its entry from the segment's start and an index, and its getters and setters then
 * load and store fields at fixed offsets from there. A view keeps no copy, so a setter changes the
 * shared bytes directly, and the view must not outlive the mapping it points into.
 */
#pragma once

#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"

#include <cstdint>
#include <string>
#include <string_view>

/** Views of one directory slot and of the disconnect and model-link entries with
    the same index. Readers and writers hold the directory lock. */
namespace zarvek::console
{
class DirectorySlot
{
public:
    using L = layout::Directory;

    // The index is not checked, so the caller keeps it within the segment's slot count. With slots
    // of 192 bytes, index 2 starts 384 bytes after slotsOffset.
    DirectorySlot (std::uint8_t* directory, int index)
        : bytes (directory + L::slotsOffset + static_cast<std::size_t> (index) * L::slotSize) {}

    std::uint64_t owner() const noexcept { return shared::load64 (bytes, L::owner); }
    std::uint64_t group() const noexcept { return shared::load64 (bytes, L::group); }
    std::uint64_t connectRequest() const noexcept { return shared::load64 (bytes, L::connectRequest); }

    // The role byte is 1 for a BUS and 0 for a PRE; any other value is neither.
    bool isBus() const noexcept { return shared::load8 (bytes, L::isBus) == 1; }
    // A cleared slot has a role byte of 0 and so reads as a PRE. Check that owner() is not 0
    // before relying on this.
    bool isPre() const noexcept { return shared::load8 (bytes, L::isBus) == 0; }

    // Returns a string of its own, which stays valid after the directory lock is released.
    std::string stripName() const;

    void setOwner (std::uint64_t id) noexcept { shared::store (bytes, L::owner, id); }
    void setGroup (std::uint64_t group) noexcept { shared::store (bytes, L::group, group); }
    void setConnectRequest (std::uint64_t group) noexcept { shared::store (bytes, L::connectRequest, group); }
    // Stores exactly 1 or 0, since isBus() accepts no other non-zero value.
    void setIsBus (bool bus) noexcept { shared::store<std::uint8_t> (bytes, L::isBus, bus ? 1 : 0); }
    void setStripName (std::string_view utf8);

    /** All 192 bytes to zero: the slot is free. */
    void clear() noexcept;

private:
    std::uint8_t* bytes;
};

// A request to leave a console, held as a pair: the BUS that asks and the group it means.
class DisconnectEntry
{
public:
    using L = layout::Disconnect;

    DisconnectEntry (std::uint8_t* disconnect, int index)
        : bytes (disconnect + L::slotsOffset + static_cast<std::size_t> (index) * L::slotSize) {}

    std::uint64_t owner() const noexcept { return shared::load64 (bytes, L::owner); }
    std::uint64_t requestingBus() const noexcept { return shared::load64 (bytes, L::requestingBus); }
    std::uint64_t group() const noexcept { return shared::load64 (bytes, L::group); }

    void setOwner (std::uint64_t id) noexcept { shared::store (bytes, L::owner, id); }
    // These are two separate stores. Without the lock a reader could see the new BUS together with
    // the old group.
    void setRequest (std::uint64_t bus, std::uint64_t group) noexcept
    {
        shared::store (bytes, L::requestingBus, bus);
        shared::store (bytes, L::group, group);
    }

private:
    std::uint8_t* bytes;
};

// Holds an owner's current model and flags next to the changes requested of it. The pending fields
// are separate, so a request does not overwrite the current values.
class ModelLinkEntry
{
public:
    using L = layout::ModelLink;
    static constexpr std::int32_t none = L::none;

    ModelLinkEntry (std::uint8_t* modelLink, int index)
        : bytes (modelLink + L::slotsOffset + static_cast<std::size_t> (index) * L::slotSize) {}

    std::uint64_t owner() const noexcept { return shared::load64 (bytes, L::owner); }
    std::uint64_t sourceBus() const noexcept { return shared::load64 (bytes, L::sourceBus); }
    std::uint64_t sourceGroup() const noexcept { return shared::load64 (bytes, L::sourceGroup); }
    std::int32_t modelIndex() const noexcept { return shared::loadInt (bytes, L::modelIndex); }
    std::int32_t pendingModel() const noexcept { return shared::loadInt (bytes, L::pendingModel); }
    // An integer where the protection flag itself is a byte, because it must also be able to say
    // that nothing is requested.
    std::int32_t pendingProtection() const noexcept { return shared::loadInt (bytes, L::pendingProtection); }
    // Any non-zero byte counts as set here, unlike the role byte of a directory slot, which must
    // be exactly 1.
    bool isProtected() const noexcept { return shared::load8 (bytes, L::protection) != 0; }
    bool modelLinkEnabled() const noexcept { return shared::load8 (bytes, L::modelLinkEnabled) != 0; }

    void setOwner (std::uint64_t id) noexcept { shared::store (bytes, L::owner, id); }
    void setSource (std::uint64_t bus, std::uint64_t group) noexcept
    {
        shared::store (bytes, L::sourceBus, bus);
        shared::store (bytes, L::sourceGroup, group);
    }
    void setModelIndex (std::int32_t index) noexcept { shared::store (bytes, L::modelIndex, index); }
    void setPendingModel (std::int32_t index) noexcept { shared::store (bytes, L::pendingModel, index); }
    void setPendingProtection (std::int32_t value) noexcept { shared::store (bytes, L::pendingProtection, value); }
    void setProtected (bool on) noexcept { shared::store<std::uint8_t> (bytes, L::protection, on ? 1 : 0); }
    void setModelLinkEnabled (bool on) noexcept { shared::store<std::uint8_t> (bytes, L::modelLinkEnabled, on ? 1 : 0); }

    /** The entry as a new owner starts it: no model, no requests, no flags. */
    void reset (std::uint64_t newOwner) noexcept;

private:
    std::uint8_t* bytes;
};

/** A model index from shared memory: 0..7, or none for anything else. */
constexpr int numModels = 8;
// Other processes write these bytes, so an index is checked before it selects a model: 7 stays 7,
// while 8 and -3 both become none.
constexpr std::int32_t validModelIndexOrNone (std::int32_t index) noexcept
{
    return (index >= 0 && index < numModels) ? index : ModelLinkEntry::none;
}
} // namespace zarvek::console
