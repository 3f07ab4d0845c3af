/*
 * Tests how slots are taken back from processes that ended without releasing them. The reaper
 * works on plain memory given to it on each pass, so these tests use ordinary buffers instead of
 * shared segments. To free a slot it first swaps the dead owner for the claiming mark, then clears
 * the state word and the owner. A slot that shows the claiming mark may be in use by a claimant at
 * that moment, so the reaper frees it only after seeing it marked for long enough. It keeps those
 * observations between passes, so the same reaper object has to make them.
 */
#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"
#include "console/SlotReaper.h"
#include "platform/Process.h"
#include "support/EndedProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::livingProcessId;
using zarvek::test::ownerIdIn;

// Describes one array of slots: how many there are, and where the word lies that reaping must
// clear along with the owner.
struct Range
{
    const char* name;
    int slotCount;
    std::size_t stateWord;
    SlotReaper::StateWidth width;
    std::size_t otherField; // a field reaping leaves alone
};

// The width matters as much as the offset. Telemetry's flag is at 8 and its level at 12, so
// clearing 64 bits there would wipe the level too, while tone's group really fills the eight bytes
// from 8 to 16.
const Range ranges[] = {
    { "tone", L::Tone::slotCount, L::Tone::group, SlotReaper::StateWidth::bits64, L::Tone::preDriveDb },
    { "compare BUS", L::Compare::busSlotCount, L::Compare::active, SlotReaper::StateWidth::bits32, L::Compare::group },
    { "compare PRE", L::Compare::preSlotCount, L::Compare::active, SlotReaper::StateWidth::bits32, L::Compare::group },
    { "PSU telemetry", L::PsuTelemetry::slotCount, L::PsuTelemetry::mixLinkFlag, SlotReaper::StateWidth::bits32, L::PsuTelemetry::level },
};

constexpr std::size_t slotSize = 64;

// A zero-filled buffer laid out like the slots of one range, with the owner word at offset 0 of
// each slot. It keeps a reference to the range, which must outlive it; the ranges used here are
// static.
class Slots
{
public:
    explicit Slots (const Range& r) : range (r), bytes (static_cast<std::size_t> (r.slotCount) * slotSize) {}

    std::uint8_t* first() { return bytes.data(); }
    std::uint8_t* slot (int i) { return bytes.data() + static_cast<std::size_t> (i) * slotSize; }

    // Gives the state word and the other field non-zero values, so a test can tell cleared from
    // untouched.
    void fill (int i, std::uint64_t owner)
    {
        shared::store (slot (i), 0, owner);
        if (range.width == SlotReaper::StateWidth::bits64)
            shared::store<std::uint64_t> (slot (i), range.stateWord, 0x1234);
        else
            shared::store<std::uint32_t> (slot (i), range.stateWord, 1);
        shared::store<std::uint32_t> (slot (i), range.otherField, 0xBEEF);
    }

    std::uint64_t owner (int i) { return shared::load64 (slot (i), 0); }
    // Reads with the range's own width and widens the result, so a neighbouring field never shows
    // up in a 32-bit state.
    std::uint64_t state (int i)
    {
        return range.width == SlotReaper::StateWidth::bits64 ? shared::load64 (slot (i), range.stateWord)
                                                             : shared::load32 (slot (i), range.stateWord);
    }
    std::uint32_t other (int i) { return shared::load32 (slot (i), range.otherField); }

    // Each call makes a reaper that has not yet seen any claim.
    SlotReaper makeReaper() { return SlotReaper (range.slotCount, slotSize, range.stateWord, range.width); }

private:
    const Range& range;
    std::vector<std::uint8_t> bytes;
};

TEST (SlotReaper, FreesOnlySlotsWhoseOwnerProcessHasEnded)
{
    // A zombie has ended, but its process id still exists until its parent collects it, so a check
    // for the id alone would take it for living. The object is kept through the loop so that the
    // id stays that of a zombie.
    const zarvek::test::ZombieProcess zombie;
    const auto ended = ownerIdIn (zarvek::test::endedProcessId());
    const auto otherLiving = ownerIdIn (livingProcessId());
    const auto ownProcess = ownerIdIn (zarvek::platform::sessionProcessId(), 5);

    for (const auto& range : ranges)
    {
        SCOPED_TRACE (range.name);
        Slots slots (range);
        slots.fill (0, ended);
        slots.fill (1, otherLiving);
        slots.fill (2, ownProcess);
        slots.fill (3, L::claimingOwner);
        // The last slot, number 31 for tone and 127 for telemetry, shows that a pass covers the
        // whole range.
        slots.fill (range.slotCount - 1, ownerIdIn (zombie.id()));

        auto reaper = slots.makeReaper();
        reaper.reapDeadSlots (slots.first());

        EXPECT_EQ (slots.owner (0), 0u);
        EXPECT_EQ (slots.state (0), 0u);
        EXPECT_EQ (slots.other (0), 0xBEEFu) << "left for the next claimant";
        EXPECT_EQ (slots.owner (range.slotCount - 1), 0u) << "zombie";

        // Owners that still run keep both their slot and its state, whether they are another
        // process or this one.
        EXPECT_EQ (slots.owner (1), otherLiving);
        EXPECT_NE (slots.state (1), 0u);
        EXPECT_EQ (slots.owner (2), ownProcess);
        EXPECT_EQ (slots.owner (3), L::claimingOwner) << "someone is claiming it right now";
        EXPECT_NE (slots.state (3), 0u);
    }
}

TEST (SlotReaper, FreesASlotLeftMidClaimOnceItHasStayedSoForASecond)
{
    std::vector<std::unique_ptr<Slots>> allSlots;
    std::vector<SlotReaper> reapers;
    for (const auto& range : ranges)
    {
        auto& slots = *allSlots.emplace_back (std::make_unique<Slots> (range));
        // Slot 7 stays marked throughout, while slot 8 is released and marked again in between.
        // Both look the same at the last pass, and only what the reaper saw earlier tells them
        // apart.
        slots.fill (7, L::claimingOwner);
        slots.fill (8, L::claimingOwner);
        reapers.push_back (slots.makeReaper());
    }

    for (std::size_t r = 0; r < reapers.size(); ++r)
    {
        auto& slots = *allSlots[r];
        // This pass starts the time for both slots. It must not free them, as a first sight says
        // nothing about how long a claim has lasted.
        reapers[r].reapDeadSlots (slots.first());
        EXPECT_EQ (slots.owner (7), L::claimingOwner) << ranges[r].name << ": a claim takes microseconds, not none";

        // Slot 8's claim completes and a new one starts: seen again, but not continuously.
        shared::store (slots.slot (8), 0, ownerIdIn (livingProcessId()));
        // Seeing a real owner here makes the reaper drop its earlier sighting of slot 8, so the
        // next mark counts as a new claim.
        reapers[r].reapDeadSlots (slots.first());
        shared::store (slots.slot (8), 0, L::claimingOwner);
    }

    // One wait serves every range, as all reapers made their first pass before it. The extra 20 ms
    // puts slot 7 past the limit.
    std::this_thread::sleep_for (std::chrono::milliseconds (SlotReaper::abandonedClaimMs + 20));

    for (std::size_t r = 0; r < reapers.size(); ++r)
    {
        auto& slots = *allSlots[r];
        reapers[r].reapDeadSlots (slots.first());
        // Slot 7 has been marked since the first pass and is freed. Slot 8 is seen marked for the
        // first time since its owner changed, so its time starts only now.
        EXPECT_EQ (slots.owner (7), 0u) << ranges[r].name;
        EXPECT_EQ (slots.owner (8), L::claimingOwner) << ranges[r].name;
    }
}
TEST (SlotReaper, AReaperThatStalledLeavesASlotClaimedMeanwhileAlone)
{
    const zarvek::test::ZombieProcess zombie;
    const auto ended = ownerIdIn (zarvek::test::endedProcessId());
    const auto newOwner = ownerIdIn (livingProcessId(), 9);

    for (const auto& range : ranges)
    {
        SCOPED_TRACE (range.name);
        Slots slots (range);
        auto stalled = slots.makeReaper();
        slots.fill (5, ended);

        // The stalled reaper has marked the slot, as its pass does, then stops for over a
        // second. Meanwhile another reaper frees the slot as one left mid-claim, and a new
        // owner claims it and sets it up.
        ASSERT_TRUE (shared::compareExchange (slots.slot (5), 0, ended, L::claimingOwner));
        shared::store (slots.slot (5), 0, L::freeOwner);
        slots.fill (5, newOwner);

        // The slot no longer carries the claiming mark, so the late reaper has to leave it alone.
        // Writing zeros regardless would take the slot from a living owner.
        stalled.finishClearing (slots.slot (5));

        EXPECT_EQ (slots.owner (5), newOwner);
        EXPECT_NE (slots.state (5), 0u) << "the new owner's state word is its own";
        EXPECT_EQ (slots.other (5), 0xBEEFu);
    }
}

// The ordinary counterpart to the stalled case: the mark is still there, so the same call
// completes its work.
TEST (SlotReaper, FinishingAMarkedSlotClearsItsStateAndFreesIt)
{
    for (const auto& range : ranges)
    {
        SCOPED_TRACE (range.name);
        Slots slots (range);
        auto reaper = slots.makeReaper();
        slots.fill (2, L::claimingOwner);
        reaper.finishClearing (slots.slot (2));
        EXPECT_EQ (slots.owner (2), 0u);
        EXPECT_EQ (slots.state (2), 0u);
        EXPECT_EQ (slots.other (2), 0xBEEFu) << "left for the next claimant";
    }
}
} // namespace
