// The BUS side of the Connection: the console's A/B request, the status counts,
// the PRE listing, MODEL LINK and the requests of the connect panel.

#include "console/Connection.h"

#include "console/DirectoryEntries.h"
#include "console/DirectoryLock.h"
#include "console/DirectoryQueries.h"
#include "console/InstanceIds.h"

#include <algorithm>

namespace zarvek::console
{
namespace
{
    using D = layout::Directory;

    // A linear search; the ids are those the caller picked and may name instances that have since
    // gone, so the callers match them against directory slots instead of the other way round.
    bool contains (const std::vector<std::uint64_t>& ids, std::uint64_t id)
    {
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    }

    bool isLive (std::uint64_t owner)
    {
        // The instance id carries its process id. The own process is tested first, which spares
        // the query about a running process.
        return isOwnProcess (owner) || isProcessAlive (processIdOf (owner));
    }

    /** Drops the pending model requests of every entry of the group (MODEL LINK changed). */
    void cancelModelRequests (std::uint8_t* directory, std::uint8_t* modelLink, std::uint64_t group)
    {
        // Slot i of the directory and entry i of the model link belong together, so the group is
        // read from one and the request dropped in the other. Pending protection requests stay.
        // Callers hold the directory lock.
        for (int i = 0; i < D::slotCount; ++i)
            if (DirectorySlot (directory, i).group() == group)
                ModelLinkEntry (modelLink, i).setPendingModel (ModelLinkEntry::none);
    }
} // namespace

bool Connection::requestCompareState (int index)
{
    // Held until the return because compare is a reference into the current membership, which the
    // mutex guards against being replaced meanwhile.
    const std::lock_guard<std::mutex> lock (mutex);
    auto& compare = currentMembership.load()->compare;

    // Exactly one BUS must be counted: with two in the console, neither can change the request.
    if (! compare.isBus() || ! compare.holdsSlot() || compare.readCompareState().busCount != 1)
        return false;

    // The request is stored one higher than the index: 0 ("PROCESSED") is written as 1 and 1
    // ("ORIGINAL") as 2.
    return compare.writeRequest ((index & 0xff) + 1);
}

CompareState Connection::readCompareState()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return currentMembership.load()->compare.readCompareState();
}

bool Connection::isConsoleAvailable()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return currentMembership.load()->ready;
}

CompareStatusCounts Connection::countConsolePres()
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& compare = currentMembership.load()->compare;
    // The state is read first because the PREs are counted against the A/B side it reports.
    const auto state = compare.readCompareState();
    return compare.countPres (state.original);
}

bool Connection::isLedByAnotherBus (std::uint64_t group)
{
    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
    if (! lock.acquired() || group == 0)
        return false;

    for (int i = 0; i < D::slotCount; ++i)
    {
        const DirectorySlot slot (directory.view, i);
        const auto owner = slot.owner();
        // The cheap comparisons come first, so a process is queried only for a foreign BUS slot of
        // this very group.
        if (owner != 0 && owner != instanceId && slot.isBus() && slot.group() == group && isLive (owner))
            return true;
    }
    return false;
}

std::vector<PreEntry> Connection::listPreEntries()
{
    std::vector<PreEntry> entries;

    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
    // A lock that cannot be had in time gives the same empty list as a directory without PREs.
    if (! lock.acquired())
        return entries;

    for (int i = 0; i < D::slotCount; ++i)
    {
        DirectorySlot slot (directory.view, i);
        const auto owner = slot.owner();
        if (owner == 0)
            continue;

        // Tested before the role, so the slots of ended BUS instances are cleared here as well.
        // Clearing is allowed because the directory lock is held.
        if (! isLive (owner))
        {
            slot.clear();
            continue;
        }
        if (! slot.isPre())
            continue;

        PreEntry entry;
        entry.instanceId = owner;
        entry.group = slot.group();
        entry.stripName = juce::String::fromUTF8 (slot.stripName().c_str());
        // The entry at the same index counts only when it names the same owner; one left by an
        // earlier user of the slot does not.
        entry.acceptsDisconnect = disconnect.view != nullptr && DisconnectEntry (disconnect.view, i).owner() == owner;

        if (modelLink.view != nullptr)
        {
            const ModelLinkEntry link (modelLink.view, i);
            if (link.owner() == owner)
            {
                const auto request = link.pendingProtection();
                entry.hasModelLink = true;
                entry.modelIndex = validModelIndexOrNone (link.modelIndex());
                // A pending request outranks the flag, so the list shows what was asked before the
                // PRE has polled: request 1 with flag off lists as protected, request 0 with flag
                // on as unprotected.
                entry.isProtected = (request == 0 || request == 1) ? request != 0 : link.isProtected();
            }
        }
        entries.push_back (std::move (entry));
    }
    return entries;
}

// Sets applied to true on success and otherwise leaves it alone, so the caller must start it at
// false. On refusal neither the shared entry nor the local flag changes.
void Connection::setModelLinkEnabled (bool enabled, bool& applied)
{
    const auto own = lockOwnSlot (OwnSlot::Kind::linked);
    if (! own.found())
        return;

    const auto group = DirectorySlot (directory.view, own.index).group();
    if (group == 0 || ! isSoleLiveBus (directory.view, instanceId, group))
        return;

    ModelLinkEntry entry (modelLink.view, own.index);
    // Requests are dropped only on a real change; setting the same value again keeps the model
    // choices still waiting to be polled.
    if (entry.modelLinkEnabled() != enabled)
        cancelModelRequests (directory.view, modelLink.view, group);

    entry.setModelLinkEnabled (enabled);
    modelLinkEnabled.store (enabled);
    applied = true;
}

void Connection::restoreModelLinkEnabled (bool enabled)
{
    // Stored before the slot is looked for: if that fails, publishEntry still writes the flag
    // later, unless the BUS changes its group in that call. Unlike setModelLinkEnabled, this needs
    // no sole live BUS.
    modelLinkEnabled.store (enabled);

    if (const auto own = lockOwnSlot (OwnSlot::Kind::linked); own.found())
    {
        ModelLinkEntry (modelLink.view, own.index).setModelLinkEnabled (enabled);
        cancelModelRequests (directory.view, modelLink.view, DirectorySlot (directory.view, own.index).group());
    }
}

int Connection::requestConnections (std::uint64_t group, const std::vector<std::uint64_t>& preIds)
{
    if (! isBus() || group == 0)
        return 0;

    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
    if (! lock.acquired())
        return 0;

    int asked = 0;
    for (int i = 0; i < D::slotCount; ++i)
    {
        DirectorySlot slot (directory.view, i);
        const auto owner = slot.owner();
        // Only a PRE in no console can be asked; one that already has a group is passed over and
        // not counted.
        if (owner == 0 || ! slot.isPre() || slot.group() != 0 || ! contains (preIds, owner) || ! isLive (owner))
            continue;

        // Replaces a request the PRE has not taken yet. The PRE joins nothing until it calls
        // takeConnectRequest, so the count tells who was asked, not who joined.
        slot.setConnectRequest (group);
        ++asked;
    }
    return asked;
}

int Connection::requestDisconnections (std::uint64_t group, const std::vector<std::uint64_t>& preIds)
{
    if (! isBus() || group == 0)
        return 0;

    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
    if (! lock.acquired() || disconnect.view == nullptr || ! isSoleLiveBus (directory.view, instanceId, group))
        return 0;

    int asked = 0;
    for (int i = 0; i < D::slotCount; ++i)
    {
        const DirectorySlot slot (directory.view, i);
        const auto owner = slot.owner();
        DisconnectEntry entry (disconnect.view, i);
        if (owner == 0 || ! slot.isPre() || slot.group() != group || entry.owner() != owner
            || ! contains (preIds, owner) || ! isLive (owner))
            continue;

        // The BUS id goes along with the group so that takeDisconnectRequest can check again, when
        // the PRE reads it, that this BUS still leads the console alone.
        entry.setRequest (instanceId, group);
        ++asked;
    }
    return asked;
}

bool Connection::requestModelProtection (std::uint64_t group, std::uint64_t preId, bool protect)
{
    if (! isBus() || group == 0)
        return false;

    const auto own = lockOwnSlot (OwnSlot::Kind::linked);
    // The group passed in must also be the one in this BUS's own slot, so a caller with an
    // outdated group changes nothing.
    if (! own.found() || DirectorySlot (directory.view, own.index).group() != group || ! isSoleLiveBus (directory.view, instanceId, group))
        return false;

    bool written = false;
    for (int n = 0; n < D::slotCount; ++n)
    {
        const DirectorySlot slot (directory.view, n);
        ModelLinkEntry entry (modelLink.view, n);
        if (slot.owner() != preId || ! slot.isPre() || slot.group() != group || entry.owner() != preId)
            continue;

        // Without the source, pollModelLink would discard the request, as it accepts only the sole
        // live BUS of the PRE's group.
        entry.setSource (instanceId, group);
        entry.setPendingProtection (protect ? 1 : 0);
        // A model choice waiting from before would not be taken alongside a protection request, so
        // it is dropped here.
        entry.setPendingModel (ModelLinkEntry::none);
        written = true;
    }
    return written;
}
} // namespace zarvek::console
