/*
 * Passes two tone values from a claiming instance to its readers through a table of slots in
 * shared memory. A claim marks a slot's owner word, resets the fields and then publishes its id,
 * while readers count a slot only if owner and group are unchanged after the values were read. The
 * last values sent are also kept in the object, so that a slot claimed later can be filled with
 * them. Writers test ownership against claimedSlot and toneId before they store to the slot.
 */
#include "console/ToneChannel.h"

#include "console/InstanceIds.h"
#include "console/SharedFields.h"

#include <algorithm>
#include <cmath>

namespace zarvek::console
{
namespace
{
    using L = layout::Tone;

    std::uint8_t* slotAt (std::uint8_t* view, int index)
    {
        return view + L::slotsOffset + static_cast<std::size_t> (index) * L::slotSize;
    }

    float validPreDrive (float db) noexcept
    {
        // The finite test comes first because clamp passes a NaN through; infinity thus reads as
        // neutral, not as the maximum.
        return std::isfinite (db) ? std::clamp (db, 0.0f, L::maximumPreDriveDb) : L::neutralPreDriveDb;
    }

    float validAliveFactor (float factor) noexcept
    {
        return std::isfinite (factor) ? std::clamp (factor, 0.0f, L::maximumAliveFactor) : L::neutralAliveFactor;
    }

    bool isOwned (std::uint64_t owner) noexcept
    {
        return owner != layout::freeOwner && owner != layout::claimingOwner;
    }
} // namespace

// The group is the reaper's state word, so a dead BUS's slot leaves its group before it is freed.
ToneChannel::ToneChannel()
    : reaper (L::slotCount, L::slotSize, L::group, SlotReaper::StateWidth::bits64)
{
}

ToneChannel::~ToneChannel()
{
    close();
}

void ToneChannel::close() noexcept
{
    // Must come before the segment closes, as it writes to the mapped slot.
    releaseSlot();
    slotBase = nullptr;
    segment.close();
}

void ToneChannel::open (bool claim, SegmentWait wait)
{
    segment = openToneSegmentView (baseNameOf<L>(), initMutexNameOf<L>(), wait);
    slotBase = segment.view.load();
    // Reaping first lets the claim below take a slot that an ended process still held.
    reapDeadSlots();

    if (claim && slotBase.load() != nullptr)
        claimSlot();
}

void ToneChannel::openIfMissing (bool claim, std::uint64_t group)
{
    if (slotBase.load() != nullptr)
        return;

    open (claim, SegmentWait::housekeeping);
    // The claim may have found no free slot, or the segment may still be closed.
    if (ownsClaimedSlot())
        fillClaimedSlot (group);
}

void ToneChannel::fillClaimedSlot (std::uint64_t group)
{
    setGroup (group);
    writePreDrive (sentPreDrive.load());
    writeAliveFactor (sentAliveFactor.load());
}

void ToneChannel::claimSlot()
{
    const auto id = makeInstanceId();
    // Stored before any slot carries the id, so the ownership test already holds when claimedSlot
    // is set.
    toneId.store (id);
    for (int i = 0; i < L::slotCount; ++i)
    {
        auto* slot = slotAt (slotBase.load(), i);
        if (! shared::compareExchange (slot, L::owner, layout::freeOwner, layout::claimingOwner))
            continue;

        // The previous owner's fields may still be here. Group 0 keeps the slot out of readTone
        // until setGroup runs.
        shared::exchange<std::uint64_t> (slot, L::group, 0);
        shared::exchangeFloat (slot, L::preDriveDb, L::neutralPreDriveDb);
        shared::exchangeFloat (slot, L::aliveFactor, L::neutralAliveFactor);

        // Fails only when a reaper took the slot back while this claim stalled.
        if (shared::compareExchange (slot, L::owner, layout::claimingOwner, id))
        {
            claimedSlot.store (slot);
            return;
        }
    }
}

void ToneChannel::repair (std::uint64_t group)
{
    // Only a slot that was had and lost is claimed again: a BUS that found every slot
    // taken stays without one, as it would have.
    if (repairSegment (segment, initMutexNameOf<L>(), L::spec) == Mending::failed || claimedSlot.load() == nullptr || ownsClaimedSlot())
        return;

    // If no slot is free, claimedSlot keeps the lost slot's address, so the next repair tries
    // again.
    claimSlot();
    fillClaimedSlot (group);
}

bool ToneChannel::isDamaged() const noexcept
{
    // A non-null claimedSlot tells a lost slot from one that was never claimed.
    return console::isDamaged (segment, L::spec) || (claimedSlot.load() != nullptr && ! ownsClaimedSlot());
}

bool ToneChannel::failsCheck() const
{
    return console::failsCheck (segment, L::spec) || isDamaged();
}

void ToneChannel::releaseSlot() noexcept
{
    if (ownsClaimedSlot())
    {
        auto* slot = claimedSlot.load();
        // Zeroed while the slot is still owned: once the owner is freed, a new claimant may have
        // set its own group here.
        shared::exchange<std::uint64_t> (slot, L::group, 0);
        // Frees the slot only if it still carries this id, never another owner's claim.
        shared::compareExchange (slot, L::owner, toneId.load(), layout::freeOwner);
    }
    claimedSlot.store (nullptr);
}

bool ToneChannel::ownsClaimedSlot() const noexcept
{
    const auto* slot = claimedSlot.load();
    return slot != nullptr && shared::load64 (slot, L::owner) == toneId.load();
}

ToneValues ToneChannel::readTone (std::uint64_t group) const noexcept
{
    // Loaded once, so the null test and the loop use the same address while housekeeping may be
    // opening the segment.
    auto* const base = slotBase.load();
    if (base == nullptr || group == 0)
        return {};

    ToneValues found;
    int matches = 0;
    for (int i = 0; i < L::slotCount; ++i)
    {
        const auto* slot = slotAt (base, i);
        const auto owner = shared::load64 (slot, L::owner);
        if (! isOwned (owner) || shared::load64 (slot, L::group) != group)
            continue;

        const auto preDrive = shared::loadFloat (slot, L::preDriveDb);
        const auto alive = shared::loadFloat (slot, L::aliveFactor);

        // A slot that changed hands while it was read is not counted.
        if (shared::load64 (slot, L::owner) != owner || shared::load64 (slot, L::group) != group)
            continue;

        ++matches;
        // A later match overwrites an earlier one, which does no harm: with slots at 6 dB and 12
        // dB in one group, matches is 2 and neutral values are returned.
        found = { validPreDrive (preDrive), validAliveFactor (alive) };
    }
    return matches == 1 ? found : ToneValues {};
}

void ToneChannel::reapDeadSlots()
{
    if (auto* const base = slotBase.load())
        reaper.reapDeadSlots (slotAt (base, 0));
}

void ToneChannel::setGroup (std::uint64_t group) noexcept
{
    if (ownsClaimedSlot())
        shared::exchange (claimedSlot.load(), L::group, group);
}

void ToneChannel::writePreDrive (float db) noexcept
{
    // Kept even without a slot, and before clamping, so that fillClaimedSlot can send it once a
    // slot is claimed.
    sentPreDrive.store (db);
    if (ownsClaimedSlot())
        shared::exchangeFloat (claimedSlot.load(), L::preDriveDb, validPreDrive (db));
}

void ToneChannel::writeAliveFactor (float factor) noexcept
{
    sentAliveFactor.store (factor);
    // The slot gets the value in range; readTone still checks what it loads, since other processes
    // can write there too.
    if (ownsClaimedSlot())
        shared::exchangeFloat (claimedSlot.load(), L::aliveFactor, validAliveFactor (factor));
}
} // namespace zarvek::console
