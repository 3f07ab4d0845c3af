/*
 * Frees slots of a shared range whose owning process has ended, one walk over the range per pass.
 * A dead owner's word is swapped for the claiming mark, then finishClearing zeroes the state word
 * and frees the owner. Slots that another process has marked are timed from pass to pass in
 * seenClaiming and claimingSince, which are indexed by slot position, so a reaper must be given
 * the same range each time.
 */
#include "console/SlotReaper.h"

#include "console/InstanceIds.h"
#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"
#include "platform/Clock.h"

namespace zarvek::console
{
namespace
{
    // Every slotted range has its owner word first.
    constexpr std::size_t ownerOffset = 0;
} // namespace

SlotReaper::SlotReaper (int count, std::size_t size, std::size_t stateWordOffset, StateWidth stateWidth)
    : slotCount (count),
      slotSize (size),
      stateWord (stateWordOffset),
      width (stateWidth),
      seenClaiming (static_cast<std::size_t> (count), false),
      claimingSince (static_cast<std::size_t> (count), 0)
{
}

void SlotReaper::clearStateWord (std::uint8_t* slot) noexcept
{
    // The width must match the field: a 64-bit store over a 32-bit word would also zero the four
    // bytes behind it.
    if (width == StateWidth::bits64)
        shared::exchange<std::uint64_t> (slot, stateWord, 0);
    else
        shared::exchange<std::uint32_t> (slot, stateWord, 0);
}

void SlotReaper::finishClearing (std::uint8_t* slot) noexcept
{
    if (shared::load64 (slot, ownerOffset) == layout::claimingOwner)
        clearStateWord (slot);
    shared::compareExchange (slot, ownerOffset, layout::claimingOwner, layout::freeOwner);
}

void SlotReaper::reapDeadSlots (std::uint8_t* firstSlot)
{
    if (firstSlot == nullptr)
        return;

    const auto now = platform::systemMilliseconds();

    for (int i = 0; i < slotCount; ++i)
    {
        auto* slot = firstSlot + static_cast<std::size_t> (i) * slotSize;
        const auto index = static_cast<std::size_t> (i);
        const auto owner = shared::load64 (slot, ownerOffset);

        if (owner != layout::claimingOwner)
        {
            // Any other owner word ends the timing, so a later claim of this slot does not inherit
            // an old start time.
            seenClaiming[index] = false;

            // The swap expects the very owner that was tested: a slot that changed hands in
            // between is left alone, and of two reapers only one goes on to clear it.
            if (ownerProcessHasEnded (owner) && shared::compareExchange (slot, ownerOffset, owner, layout::claimingOwner))
                finishClearing (slot);
            continue;
        }

        // First seen at 5000 ms, a marked slot is kept at 5600 and freed by a pass at 6000.
        if (! seenClaiming[index])
        {
            seenClaiming[index] = true;
            claimingSince[index] = now;
        }
        else if (now - claimingSince[index] >= abandonedClaimMs)
        {
            // Only the owner word: a claim completed meanwhile keeps its slot and
            // state, and a free slot's state is ignored until the next claim rewrites it.
            shared::compareExchange (slot, ownerOffset, layout::claimingOwner, layout::freeOwner);
            seenClaiming[index] = false;
        }
    }
}
} // namespace zarvek::console
