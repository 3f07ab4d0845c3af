/*
 * Scans the directory's slots from the first on and matches owner words against an id or a group.
 * The model-link lookups read both views at the same index and want the same owner in each. No
 * result is cached, so each call scans afresh.
 */
#include "console/DirectoryQueries.h"

#include "console/DirectoryEntries.h"
#include "console/InstanceIds.h"

namespace zarvek::console
{
namespace
{
    constexpr int slotCount = layout::Directory::slotCount;
} // namespace

// Counts on past the given BUS, because a second live one makes the answer false for both.
bool isSoleLiveBus (std::uint8_t* directory, std::uint64_t busId, std::uint64_t group)
{
    if (directory == nullptr)
        return false;

    int liveBuses = 0;
    bool isOneOfThem = false;
    for (int i = 0; i < slotCount; ++i)
    {
        const DirectorySlot slot (directory, i);
        const auto owner = slot.owner();
        if (owner == 0 || ! slot.isBus() || slot.group() != group)
            continue;
        // An ended process's leftover slot must not count beside the one live BUS.
        if (! isOwnProcess (owner) && ! isProcessAlive (processIdOf (owner)))
            continue;

        ++liveBuses;
        isOneOfThem = isOneOfThem || owner == busId;
    }
    return liveBuses == 1 && isOneOfThem;
}

std::uint64_t findModelLinkBus (std::uint8_t* directory, std::uint8_t* modelLink, std::uint64_t group)
{
    if (directory == nullptr || modelLink == nullptr)
        return 0;

    for (int i = 0; i < slotCount; ++i)
    {
        const DirectorySlot slot (directory, i);
        const auto owner = slot.owner();
        if (owner == 0 || ! slot.isBus() || slot.group() != group)
            continue;

        // A dead BUS met first fails the last test, and the scan goes on to later slots.
        const ModelLinkEntry entry (modelLink, i);
        if (entry.owner() == owner && entry.modelLinkEnabled() && isSoleLiveBus (directory, owner, group))
            return owner;
    }
    return 0;
}

int findOwnSlot (std::uint8_t* directory, std::uint64_t id)
{
    // Free slots have owner 0, so id 0 would match one of them.
    if (directory == nullptr || id == 0)
        return -1;

    for (int i = 0; i < slotCount; ++i)
        if (DirectorySlot (directory, i).owner() == id)
            return i;
    return -1;
}

int findOwnLinkedSlot (std::uint8_t* directory, std::uint8_t* modelLink, std::uint64_t id)
{
    if (directory == nullptr || modelLink == nullptr || id == 0)
        return -1;

    for (int i = 0; i < slotCount; ++i)
        if (DirectorySlot (directory, i).owner() == id && ModelLinkEntry (modelLink, i).owner() == id)
            return i;
    return -1;
}
} // namespace zarvek::console
