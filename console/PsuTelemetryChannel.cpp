/*
 * Shares one level per writer through a slot in the group's segment and sums the levels of all
 * live slots. The constructor claims the slot, and later writes reach it through ownSlot, which
 * compares the owner word again, so a writer that lost its slot writes nothing. Readers take no
 * lock and judge each slot by its flag, stamp and owner.
 */
#include "console/PsuTelemetryChannel.h"

#include "console/InstanceIds.h"
#include "console/SharedFields.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace zarvek::console
{
namespace
{
    using L = layout::PsuTelemetry;

    std::uint8_t* slotAt (std::uint8_t* view, int index)
    {
        return view + L::slotsOffset + static_cast<std::size_t> (index) * L::slotSize;
    }
} // namespace

// The segment's names are built from the group member, which is therefore declared and set before
// it.
PsuTelemetryChannel::PsuTelemetryChannel (bool isWriter, std::uint64_t groupId, SegmentWait wait)
    : writer (isWriter),
      group (groupId),
      segment (openPsuTelemetrySegment (baseNameOf<L> (group), initMutexNameOf<L> (group), group != 0, wait)),
      slotBase (segment.view),
      reaper (L::slotCount, L::slotSize, L::mixLinkFlag, SlotReaper::StateWidth::bits32)
{
    // Reaping comes before the claim, so that a slot left by an ended process can be claimed at
    // once.
    reapDeadSlots();

    if (! writer || slotBase == nullptr)
        return;

    telemetryId = makeInstanceId();
    // The compare-and-swap lets only one of several racing writers have a free slot. With all 128
    // taken, claimedIndex stays -1 and this channel can only read.
    for (int i = 0; i < L::slotCount; ++i)
    {
        if (shared::compareExchange (slotAt (slotBase, i), L::owner, layout::freeOwner, telemetryId))
        {
            claimedIndex = i;
            break;
        }
    }

    if (auto* slot = ownSlot())
    {
        shared::storeFloat (slot, L::level, 0.0f);
        shared::store (slot, L::stamp, platform::systemMilliseconds());
        shared::store<std::uint32_t> (slot, L::mixLinkFlag, 0);
    }
}

PsuTelemetryChannel::~PsuTelemetryChannel()
{
    if (auto* slot = ownSlot())
    {
        // The flag goes first, while the slot is still owned: once freed, another writer may claim
        // it. The swap frees it only if the owner word is still this id.
        shared::store<std::uint32_t> (slot, L::mixLinkFlag, 0);
        shared::compareExchange (slot, L::owner, telemetryId, layout::freeOwner);
    }
    claimedIndex = -1;
}

std::uint8_t* PsuTelemetryChannel::ownSlot() const noexcept
{
    if (slotBase == nullptr || claimedIndex < 0)
        return nullptr;

    auto* slot = slotAt (slotBase, claimedIndex);
    return shared::load64 (slot, L::owner) == telemetryId ? slot : nullptr;
}

void PsuTelemetryChannel::reattach()
{
    reattachSegment (segment);
}

void PsuTelemetryChannel::repair()
{
    mendHeader (segment, initMutexNameOf<L> (group), L::spec);
}

bool PsuTelemetryChannel::isDamaged() const noexcept
{
    // A writer that never got a slot has index -1 and is not damaged for that.
    return console::isDamaged (segment, L::spec) || (claimedIndex >= 0 && ! holdsSlot());
}

bool PsuTelemetryChannel::failsCheck() const
{
    return console::failsCheck (segment, L::spec) || isDamaged();
}

bool PsuTelemetryChannel::holdsSlot() const noexcept
{
    return ownSlot() != nullptr;
}

void PsuTelemetryChannel::publishLevel (bool mixLinked, float level) noexcept
{
    auto* slot = ownSlot();
    if (slot == nullptr)
        return;

    // A level that is not a number is passed on as it is: readers count it as 0.
    shared::storeFloat (slot, L::level, level < 0.0f ? 0.0f : std::min (level, L::maximumLevel));
    shared::store (slot, L::stamp, platform::systemMilliseconds());
    // Stored last: a reader that sees the flag newly set also sees this level and stamp, or later
    // ones.
    shared::store<std::uint32_t> (slot, L::mixLinkFlag, mixLinked ? 1 : 0);
}

void PsuTelemetryChannel::markInactive() noexcept
{
    // Owner and level stay, so the next mix-linked publishLevel makes the slot count again.
    if (auto* slot = ownSlot())
        shared::store<std::uint32_t> (slot, L::mixLinkFlag, 0);
}

ConsoleLoad PsuTelemetryChannel::readConsoleLoad (bool includeOwnSlot) const noexcept
{
    ConsoleLoad load;
    // With another header the slots cannot be relied on, so the load stays at sum 0 and count 0.
    if (slotBase == nullptr || shared::load32 (slotBase, layout::Header::magic) != L::spec.magic
        || shared::load32 (slotBase, layout::Header::version) != L::spec.version)
        return load;

    const auto now = platform::systemMilliseconds();
    for (int i = 0; i < L::slotCount; ++i)
    {
        if (i == claimedIndex && ! includeOwnSlot)
            continue;

        const auto* slot = slotAt (slotBase, i);
        const auto owner = shared::load64 (slot, L::owner);
        // At time 5000 a stamp of 4250 is 750 ms old and still counts; 4249 does not.
        if (shared::load32 (slot, L::mixLinkFlag) == 0 || now - shared::load32 (slot, L::stamp) > layout::aliveAgeMs
            || owner == layout::freeOwner || owner == layout::claimingOwner)
            continue;

        const auto level = shared::loadFloat (slot, L::level);
        // A level that is not finite adds 0 but is still counted: 1.0, NaN and 2.0 give sum 2.5
        // and count 3.
        load.sum += std::isfinite (level) ? std::clamp (level, 0.0f, L::maximumLevel) : 0.0f;
        ++load.count;
    }
    return load;
}

void PsuTelemetryChannel::reapDeadSlots()
{
    if (slotBase != nullptr)
        reaper.reapDeadSlots (slotAt (slotBase, 0));
}
} // namespace zarvek::console
