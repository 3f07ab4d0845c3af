// The Connection's directory entry, the requests a BUS leaves in it and the
// PRE side of the model link.

#include "console/Connection.h"

#include "console/DirectoryEntries.h"
#include "console/DirectoryLock.h"
#include "console/DirectoryQueries.h"
#include "console/InstanceIds.h"

namespace zarvek::console
{
namespace
{
    using D = layout::Directory;
    using R = layout::Retirement;

    constexpr const char* defaultBusName = "BUS";
    constexpr const char* defaultPreName = "Unnamed PRE";

    /** A group id read from shared memory: all ones is never an id. */
    std::uint64_t validGroupOrNone (std::uint64_t group)
    {
        return group == layout::claimingOwner ? 0 : group;
    }

    /** A protection request read from shared memory: 0 or 1, anything else none. */
    std::int32_t validProtectionOrNone (std::int32_t request)
    {
        return (request == 0 || request == 1) ? request : ModelLinkEntry::none;
    }
} // namespace

// Starts the instance's presence under a new id. The model fields are reset before publishEntry,
// which copies them into the model-link entry. A segment that does not open keeps a null view and
// is tried again by housekeeping.
void Connection::openConnectSegments()
{
    registered.store (false);
    instanceId = makeInstanceId();

    openMissingConnectSegments (SegmentWait::opening);

    modelIndex.store (-1);
    modelHold.store (false);
    modelLinkEnabled.store (false);

    publishEntry (0, {});
}

// Opens just the segments whose view is null, so it can be called repeatedly without disturbing
// the ones already mapped.
void Connection::openMissingConnectSegments (SegmentWait wait)
{
    if (directory.view == nullptr)
        directory = openDirectorySegment (baseNameOf<layout::Directory>(), initMutexNameOf<layout::Directory>(), wait);
    if (disconnect.view == nullptr)
        disconnect = openDisconnectSegment (baseNameOf<layout::Disconnect>(), initMutexNameOf<layout::Disconnect>(), wait);
    if (retirement.view == nullptr)
        retirement = openRetirementSegment (baseNameOf<layout::Retirement>(), initMutexNameOf<layout::Retirement>(), wait);
    if (modelLink.view == nullptr)
        modelLink = openModelLinkSegment (baseNameOf<layout::ModelLink>(), initMutexNameOf<layout::ModelLink>(), wait);
}

void Connection::closeConnectSegments()
{
    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);

    // An instance that never got a slot has nothing to take back.
    if (directory.view != nullptr && registered.load())
    {
        if (lock.acquired())
        {
            for (int i = 0; i < D::slotCount; ++i)
                if (DirectorySlot slot (directory.view, i); slot.owner() == instanceId)
                    slot.clear();
        }
        else if (retirement.view != nullptr)
        {
            // The next holder of the lock clears the slot for us.
            for (int i = 0; i < R::slotCount; ++i)
            {
                // Claims the first free retirement slot by swapping 0 for the id atomically, as
                // other processes may do the same without the lock. The break keeps the id from
                // being stored twice.
                if (shared::compareExchange<std::uint64_t> (retirement.view, R::slotsOffset + static_cast<std::size_t> (i) * R::slotSize, 0, instanceId))
                {
                    // Raised after the id is stored, so whoever sees the flag finds the id in
                    // place.
                    shared::exchange<std::uint8_t> (retirement.view, R::pendingFlag, 1);
                    break;
                }
            }
        }
    }

    // The lock works on the directory and retirement views, and its destructor would run only
    // after the closes below, so it has to be released before they are unmapped.
    lock.release();
    modelLink.close();
    retirement.close();
    disconnect.close();
    directory.close();
}

// Writes or refreshes this instance's slot and the two entries of the same index. It gives up
// silently when the lock, an intact directory or the retirement segment is missing, or when no
// slot is free.
void Connection::publishEntry (std::uint64_t group, const juce::String& name)
{
    // A damaged segment is not written: an entry there would name a living owner, and
    // housekeeping sets a segment up afresh only once none is left in it. Housekeeping
    // takes the lock for its repair and again for this, so another holder between the
    // two would otherwise keep the segment damaged for good.
    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
    if (! lock.acquired() || ! isIntact (directory, D::spec) || retirement.view == nullptr)
        return;

    // An id drawn before this process could be told alive (its segments opened later)
    // would look dead to the others: nothing has been written under it yet.
    if (! registered.load() && ! isOwnProcess (instanceId))
        instanceId = makeInstanceId();

    // The slot already owned is reused, so republishing a new track name does not list the
    // instance twice; otherwise the first slot without an owner is taken.
    int index = findOwnSlot (directory.view, instanceId);
    if (index < 0)
    {
        for (int i = 0; i < D::slotCount && index < 0; ++i)
            if (DirectorySlot (directory.view, i).owner() == 0)
                index = i;
    }
    if (index < 0)
        return;

    registered.store (true);
    DirectorySlot slot (directory.view, index);
    // Read before setGroup below, since the later steps depend on whether the group changes.
    const auto oldGroup = slot.group();
    const bool groupChanged = oldGroup != group;

    if (isIntact (disconnect, layout::Disconnect::spec))
    {
        DisconnectEntry entry (disconnect.view, index);
        // Requests are dropped when the entry belonged to someone else or the group changes, as
        // they concern the former console. Republishing in the same group keeps a request the PRE
        // has not yet taken.
        if (entry.owner() != instanceId || groupChanged)
        {
            entry.setOwner (instanceId);
            entry.setRequest (0, 0);
        }
    }

    if (isIntact (modelLink, layout::ModelLink::spec))
    {
        ModelLinkEntry entry (modelLink.view, index);
        if (entry.owner() != instanceId || groupChanged)
        {
            entry.reset (instanceId);
            // MODEL LINK does not follow a BUS into another console. This has to precede the copy
            // of the flag into the entry below.
            if (isBus() && groupChanged)
                modelLinkEnabled.store (false);
        }
        entry.setModelIndex (modelIndex.load());
        entry.setProtected (modelHold.load());
        entry.setModelLinkEnabled (modelLinkEnabled.load());
    }

    if (groupChanged)
        slot.setConnectRequest (0);

    slot.setOwner (instanceId);
    slot.setIsBus (isBus());
    slot.setGroup (group);

    const auto shownName = name.isNotEmpty() ? name : juce::String (isBus() ? defaultBusName : defaultPreName);
    slot.setStripName (shownName.toStdString());
}

// Reads and clears the request under one lock, so it is handed out once.
std::uint64_t Connection::takeConnectRequest()
{
    const auto own = lockOwnSlot (OwnSlot::Kind::directory);
    if (! own.found())
        return 0;

    DirectorySlot slot (directory.view, own.index);
    const auto request = validGroupOrNone (slot.connectRequest());
    // Cleared even when it is then refused: a request that reaches a PRE already in a console must
    // not take effect after it leaves.
    slot.setConnectRequest (0);
    return slot.group() != 0 ? 0 : request;
}

bool Connection::takeDisconnectRequest()
{
    const auto own = lockOwnSlot (OwnSlot::Kind::directory);
    if (! own.found() || disconnect.view == nullptr)
        return false;

    const int index = own.index;
    DisconnectEntry entry (disconnect.view, index);
    if (entry.owner() != instanceId)
        return false;

    const auto bus = entry.requestingBus();
    const auto group = entry.group();
    // Cleared before the checks, so a request that fails them is not tried again at the next poll.
    entry.setRequest (0, 0);

    // An atomic read: taking the mutex here, under the directory lock, would reverse the lock
    // order.
    const auto current = currentGroup();
    // The request's group must match both the current group and the one in the directory. A
    // request for group 5 is dropped if the PRE has since moved to 6, or if the BUS that asked is
    // no longer the sole live one.
    return current != 0 && group == current && DirectorySlot (directory.view, index).group() == current
        && isSoleLiveBus (directory.view, bus, group);
}

juce::String Connection::busNameForGroup (std::uint64_t group)
{
    DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
    if (! lock.acquired() || group == 0)
        return {};

    for (int i = 0; i < D::slotCount; ++i)
    {
        const DirectorySlot slot (directory.view, i);
        const auto owner = slot.owner();
        if (owner == 0 || ! slot.isBus() || slot.group() != group)
            continue;
        // The first live BUS in slot order gives the name; slots of ended processes are skipped
        // but not cleared here.
        if (isOwnProcess (owner) || isProcessAlive (processIdOf (owner)))
            return juce::String::fromUTF8 (slot.stripName().c_str());
    }
    return {};
}

void Connection::setModelIndex (int index)
{
    // Clamped to the valid range, so -3 becomes 0. The value is kept even when the slot cannot be
    // had; publishEntry writes it later.
    modelIndex.exchange (juce::jlimit (0, numModels - 1, index));

    if (const auto own = lockOwnSlot (OwnSlot::Kind::linked); own.found())
        ModelLinkEntry (modelLink.view, own.index).setModelIndex (modelIndex.load());
}

// Records this PRE's model in its own entry and offers it to the other PREs of the console. They
// take it in their own pollModelLink; nothing is changed for them here.
void Connection::shareModelChoice()
{
    const auto ownSlot = lockOwnSlot (OwnSlot::Kind::linked);
    if (! ownSlot.found())
        return;

    const int own = ownSlot.index;

    const auto choice = modelIndex.load();
    ModelLinkEntry ownEntry (modelLink.view, own);
    ownEntry.setModelIndex (choice);
    // The choice just made here outranks an older one still waiting from another PRE.
    ownEntry.setPendingModel (ModelLinkEntry::none);

    const auto group = DirectorySlot (directory.view, own).group();
    // A PRE that is protected, or has a protection request waiting, keeps its choice to itself, as
    // does one without a console or a valid model.
    if (group == 0 || ownEntry.isProtected() || validProtectionOrNone (ownEntry.pendingProtection()) != ModelLinkEntry::none
        || validModelIndexOrNone (choice) == ModelLinkEntry::none)
        return;

    const auto bus = findModelLinkBus (directory.view, modelLink.view, group);
    if (bus == 0)
        return;

    for (int n = 0; n < D::slotCount; ++n)
    {
        const DirectorySlot slot (directory.view, n);
        const auto owner = slot.owner();
        if (n == own || owner == 0 || ! slot.isPre() || slot.group() != group)
            continue;

        ModelLinkEntry entry (modelLink.view, n);
        // A waiting protection request excludes the PRE even if it asks to lift the protection,
        // because pollModelLink takes no model together with such a request.
        if (entry.owner() != owner || entry.isProtected() || validProtectionOrNone (entry.pendingProtection()) != ModelLinkEntry::none)
            continue;

        entry.setPendingModel (choice);
        // The source is the BUS, not this PRE, because pollModelLink compares it with the result
        // of findModelLinkBus.
        entry.setSource (bus, group);
    }
}

ModelLinkUpdate Connection::pollModelLink()
{
    ModelLinkUpdate update;

    const auto ownSlot = lockOwnSlot (OwnSlot::Kind::linked);
    if (! ownSlot.found())
        return update;

    const int own = ownSlot.index;

    const auto group = DirectorySlot (directory.view, own).group();
    ModelLinkEntry entry (modelLink.view, own);
    // Requests count only if they were made for the group the PRE is in now, by the BUS that is
    // still its sole live one.
    const bool sourceOk = group != 0 && entry.sourceGroup() == group && isSoleLiveBus (directory.view, entry.sourceBus(), group);

    const auto protection = validProtectionOrNone (entry.pendingProtection());
    if (protection != ModelLinkEntry::none && sourceOk)
    {
        const bool protect = protection != 0;
        // True only when the flag flips: with modelHold off, request 1 reports a change, and the
        // same request again reports none.
        update.holdChanged = modelHold.exchange (protect) != protect;
        entry.setProtected (protect);
    }

    const auto model = validModelIndexOrNone (entry.pendingModel());
    // Any valid protection request blocks the model for this poll, even one that lifts protection.
    // The source must also still be the BUS that findModelLinkBus gives.
    if (model != ModelLinkEntry::none && sourceOk && ! entry.isProtected() && protection == ModelLinkEntry::none
        && entry.sourceBus() == findModelLinkBus (directory.view, modelLink.view, group))
    {
        update.requestedModel = model;
        entry.setModelIndex (model);
        modelIndex.store (model);
    }

    // Both requests are cleared whether they were applied or refused, so a refused one cannot take
    // effect later when conditions change.
    entry.setPendingModel (ModelLinkEntry::none);
    entry.setPendingProtection (ModelLinkEntry::none);
    return update;
}

void Connection::setModelProtection (bool protect)
{
    // Kept locally first, so the choice holds without a slot, and publishEntry carries it into the
    // entry later.
    modelHold.exchange (protect);

    if (const auto own = lockOwnSlot (OwnSlot::Kind::linked); own.found())
    {
        ModelLinkEntry entry (modelLink.view, own.index);
        entry.setProtected (protect);
        // The choice made at this PRE overrides what was asked of it before, so both waiting
        // requests are dropped.
        entry.setPendingModel (ModelLinkEntry::none);
        entry.setPendingProtection (ModelLinkEntry::none);
    }
}
} // namespace zarvek::console
