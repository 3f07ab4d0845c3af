/*
 * Lets the BUS and PRE instances of a console exchange A/B requests and acknowledgements through
 * slots in shared memory, without a lock. A channel claims one slot by compare-and-swap when
 * constructed, writes its own state there and gives the slot up when destroyed. Readers scan the
 * slots, skip those that are unowned, inactive or of another group, and read the owner again to
 * drop a slot that changed hands meanwhile. Writers first check that the slot still carries their
 * id, so a lost slot turns their calls into no-ops.
 */
#include "console/CompareChannel.h"

#include "console/InstanceIds.h"
#include "console/SharedFields.h"
#include "platform/Clock.h"

#include <algorithm>

namespace zarvek::console
{
namespace
{
    using L = layout::Compare;

    std::uint8_t* busSlot (std::uint8_t* view, int index)
    {
        return view + L::busSlotsOffset + static_cast<std::size_t> (index) * L::slotSize;
    }

    std::uint8_t* preSlot (std::uint8_t* view, int index)
    {
        return view + L::preSlotsOffset + static_cast<std::size_t> (index) * L::slotSize;
    }

    // A slot in the middle of being claimed counts as unowned, just like a free one.
    bool isOwned (std::uint64_t owner) noexcept
    {
        return owner != layout::freeOwner && owner != layout::claimingOwner;
    }
} // namespace

// slotBase reads segment.view, so segment must stay declared before it in the class. Group 0 opens
// the segment without claiming a slot, which still allows listConsoles.
CompareChannel::CompareChannel (Role r, std::uint64_t g, SegmentWait wait)
    : segment (openCompareSegment (baseNameOf<L>(), initMutexNameOf<L>(), wait)),
      slotBase (segment.view),
      role (r),
      group (g),
      busReaper (L::busSlotCount, L::slotSize, L::active, SlotReaper::StateWidth::bits32),
      preReaper (L::preSlotCount, L::slotSize, L::active, SlotReaper::StateWidth::bits32)
{
    if (slotBase != nullptr && group != 0)
    {
        // Reaping comes first so that slots left by ended processes can be claimed right away.
        reapDeadSlots();
        claimSlot();
    }
}

CompareChannel::~CompareChannel()
{
    if (holdsSlot())
    {
        // The slot goes inactive before its owner is cleared, so it is never free and still
        // active. The compare-and-swap frees it only while it carries this id.
        shared::exchange<std::int32_t> (claimedSlot, L::active, 0);
        shared::compareExchange (claimedSlot, L::owner, compareId, layout::freeOwner);
    }
}

void CompareChannel::claimSlot()
{
    compareId = makeInstanceId();
    const bool bus = isBus();
    const int count = bus ? L::busSlotCount : L::preSlotCount;

    for (int i = 0; i < count; ++i)
    {
        auto* slot = bus ? busSlot (slotBase, i) : preSlot (slotBase, i);
        // A failed swap means the slot is taken, so the search moves on. If none is free,
        // claimedSlot stays null and holdsSlot stays false.
        if (! shared::compareExchange (slot, L::owner, layout::freeOwner, compareId))
            continue;

        claimedSlot = slot;
        // Active is cleared first and set last: readers skip the slot until its group, state and
        // heartbeat are all written, and never pair the new owner with a previous holder's values.
        shared::exchange<std::int32_t> (slot, L::active, 0);
        shared::exchange (slot, L::group, group);
        shared::exchange<std::int32_t> (slot, L::abState, L::notSettled);
        shared::exchange (slot, L::heartbeat, platform::systemMilliseconds());
        shared::exchange<std::int32_t> (slot, L::active, 1);
        return;
    }
}

bool CompareChannel::holdsSlot() const noexcept
{
    return claimedSlot != nullptr && shared::load64 (claimedSlot, L::owner) == compareId;
}

void CompareChannel::reattach()
{
    reattachSegment (segment);
}

void CompareChannel::repair()
{
    mendHeader (segment, initMutexNameOf<L>(), L::spec);
}

bool CompareChannel::isDamaged() const noexcept
{
    // A channel that never got a slot is not damaged on that account; one whose claimed slot now
    // carries another owner is.
    return console::isDamaged (segment, L::spec) || (claimedSlot != nullptr && ! holdsSlot());
}

bool CompareChannel::failsCheck() const
{
    return console::failsCheck (segment, L::spec) || isDamaged();
}

bool CompareChannel::isActive() const noexcept
{
    return holdsSlot() && shared::loadInt (claimedSlot, L::active) == 1;
}

void CompareChannel::deactivate() noexcept
{
    // Only claimSlot sets active back to 1, and only the constructor calls it, so counting again
    // takes a new channel.
    if (holdsSlot())
        shared::exchange<std::int32_t> (claimedSlot, L::active, 0);
}

void CompareChannel::heartbeat() noexcept
{
    if (holdsSlot())
        shared::exchange (claimedSlot, L::heartbeat, platform::systemMilliseconds());
}

CompareState CompareChannel::readCompareState() noexcept
{
    CompareState state;
    if (slotBase == nullptr || group == 0)
        return state;

    for (int i = 0; i < L::busSlotCount; ++i)
    {
        const auto* slot = busSlot (slotBase, i);
        const auto owner = shared::load64 (slot, L::owner);
        const auto active = shared::loadInt (slot, L::active);
        if (! isOwned (owner) || active == 0 || shared::load64 (slot, L::group) != group)
            continue;

        const auto request = shared::loadInt (slot, L::abState);
        // If the owner or active flag changed since the first read, the request may belong to
        // another holder, so the slot is left out.
        if (shared::load64 (slot, L::owner) != owner || shared::loadInt (slot, L::active) != active)
            continue;

        ++state.busCount;
        // Each match overwrites the last, so the value means something only when exactly one BUS
        // was counted; the check below resets it otherwise.
        state.original = request == L::original;
    }

    if (state.busCount != 1)
    {
        state.original = false;
        // Each BUS resets only its own slot. askedRequest keeps the earlier request, so
        // lastRequest can still return it.
        if (isBus() && holdsSlot())
            shared::exchange<std::int32_t> (claimedSlot, L::abState, L::processed);
    }
    return state;
}

void CompareChannel::acknowledge (std::int32_t state) noexcept
{
    if (! holdsSlot())
        return;

    shared::exchange (claimedSlot, L::abState, state);
    heartbeat();
}

void CompareChannel::withdrawAcknowledgement() noexcept
{
    if (! isBus() && holdsSlot())
        shared::exchange<std::int32_t> (claimedSlot, L::abState, L::notSettled);
}

bool CompareChannel::writeRequest (std::int32_t state) noexcept
{
    if (! isBus())
        return false;

    // Kept without a slot as well: a membership joined afresh carries it on.
    askedRequest = state;
    if (! holdsSlot())
        return false;

    shared::exchange (claimedSlot, L::abState, state);
    heartbeat();
    return true;
}

std::vector<ConsoleListEntry> CompareChannel::listConsoles() const
{
    std::vector<ConsoleListEntry> consoles;
    if (slotBase == nullptr)
        return consoles;

    for (int i = 0; i < L::busSlotCount; ++i)
    {
        const auto* slot = busSlot (slotBase, i);
        const auto owner = shared::load64 (slot, L::owner);
        const auto slotGroup = shared::load64 (slot, L::group);
        if (! isOwned (owner) || slotGroup == 0 || shared::loadInt (slot, L::active) == 0
            || shared::load64 (slot, L::owner) != owner)
            continue;

        // Slots with groups A, B, A give two entries: A marked as duplicate, then B.
        auto known = std::find_if (consoles.begin(), consoles.end(), [&] (const auto& c) { return c.group == slotGroup; });
        if (known != consoles.end())
            known->duplicate = true;
        else
            consoles.push_back ({ slotGroup, false });
    }
    return consoles;
}

CompareStatusCounts CompareChannel::countPres (bool originalRequested) const noexcept
{
    CompareStatusCounts counts;
    if (slotBase == nullptr || group == 0)
        return counts;

    const auto now = platform::systemMilliseconds();
    const auto expected = originalRequested ? L::original : L::processed;

    for (int i = 0; i < L::preSlotCount; ++i)
    {
        const auto* slot = preSlot (slotBase, i);
        const auto owner = shared::load64 (slot, L::owner);
        const auto active = shared::loadInt (slot, L::active);
        if (! isOwned (owner) || active == 0 || shared::load64 (slot, L::group) != group)
            continue;

        const auto heartbeat = shared::load32 (slot, L::heartbeat);
        const auto state = shared::loadInt (slot, L::abState);
        if (shared::load64 (slot, L::owner) != owner || shared::loadInt (slot, L::active) != active)
            continue;

        ++counts.total;
        // A PRE with an old heartbeat stays in total but drops out of alive and acknowledged, even
        // if its state matches. With one at 700 ms and one at 800 ms, total is 2 and alive 1.
        const bool alive = now - heartbeat <= layout::aliveAgeMs;
        counts.alive += alive ? 1 : 0;
        counts.acknowledged += (alive && state == expected) ? 1 : 0;
    }
    return counts;
}

void CompareChannel::reapDeadSlots()
{
    if (slotBase == nullptr)
        return;

    // Each reaper gets the first slot of its array; the slot count and size were given to it in
    // the constructor.
    busReaper.reapDeadSlots (busSlot (slotBase, 0));
    preReaper.reapDeadSlots (preSlot (slotBase, 0));
}
} // namespace zarvek::console
