/*
 * Drives CompareChannel objects on the compare segment and checks the result through raw views of
 * the same memory. A channel claims a slot in the range of its role when it is constructed and
 * frees it when destroyed, so the scopes in the tests decide which slots are taken. Other
 * processes are played by slots written by hand, with owner ids made from living or ended
 * processes. The counts and states then depend on what those slots hold: owner, group, active
 * flag, state and heartbeat.
 */
#include "console/CompareChannel.h"
#include "platform/Clock.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"
#include "support/processes/EndedProcess.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::compareBusSlot;
using zarvek::test::comparePreSlot;
using zarvek::test::livingProcessId;
using zarvek::test::ownerIdIn;
using zarvek::test::writeCompareSlot;

// Must not be 0: a channel for group 0 claims no slot.
constexpr std::uint64_t group = 0x77;

class CompareChannelTest : public testing::Test
{
protected:
    // Heartbeats are 32-bit, so an age is an unsigned difference, which stays right when the clock
    // wraps.
    std::uint32_t now() const { return zarvek::platform::systemMilliseconds(); }

    // Declared before the segments, so it is constructed first and destroyed last, and the
    // segments come and go inside this namespace.
    zarvek::test::ScopedIpcNamespace space;
    zarvek::test::ConsoleSegments raw;
};

TEST_F (CompareChannelTest, AMembershipClaimsAnActiveSlotInItsRolesRange)
{
    // PRE and BUS slots are separate ranges, so both channels get index 0 of their own. The third
    // has group 0 and must leave PRE slot 1 free, which the last check confirms.
    const CompareChannel pre (Role::pre, group), bus (Role::bus, group), none (Role::pre, 0);

    const auto* preSlot = comparePreSlot (raw.compare.view, 0);
    EXPECT_EQ (shared::load64 (preSlot, L::Compare::owner), pre.getCompareId());
    EXPECT_EQ (shared::load64 (preSlot, L::Compare::group), group);
    EXPECT_EQ (shared::loadInt (preSlot, L::Compare::active), 1);
    EXPECT_EQ (shared::loadInt (preSlot, L::Compare::abState), 0);

    EXPECT_EQ (shared::load64 (compareBusSlot (raw.compare.view, 0), L::Compare::owner), bus.getCompareId());
    EXPECT_TRUE (pre.isActive());
    EXPECT_FALSE (none.holdsSlot());
    EXPECT_EQ (shared::load64 (comparePreSlot (raw.compare.view, 1), L::Compare::owner), 0u);
}

TEST_F (CompareChannelTest, ReleasesItsSlotWhenDestroyed)
{
    {
        const CompareChannel pre (Role::pre, group);
    }
    EXPECT_EQ (shared::load64 (comparePreSlot (raw.compare.view, 0), L::Compare::owner), 0u);
    EXPECT_EQ (shared::loadInt (comparePreSlot (raw.compare.view, 0), L::Compare::active), 0);
}

TEST_F (CompareChannelTest, CountsTheActiveBusSlotsOfItsGroupAndReadsTheirRequest)
{
    CompareChannel pre (Role::pre, group);
    // The PRE's own active slot does not count as a BUS.
    EXPECT_EQ (pre.readCompareState().busCount, 0);

    // Only slot 3 passes both tests, active and same group. Slot 4 fails on the active flag and
    // slot 5 on the group, and both hold processed, so a wrongly counted one would also disturb
    // the state. Slots 0 to 2 stay empty, so the scan may not stop at the first free slot.
    writeCompareSlot (compareBusSlot (raw.compare.view, 3), ownerIdIn (livingProcessId(), 3), group, 1, L::Compare::original, now());
    writeCompareSlot (compareBusSlot (raw.compare.view, 4), ownerIdIn (livingProcessId(), 4), group, 0, L::Compare::processed, now());
    writeCompareSlot (compareBusSlot (raw.compare.view, 5), ownerIdIn (livingProcessId(), 5), group + 1, 1, L::Compare::processed, now());

    const auto state = pre.readCompareState();
    EXPECT_EQ (state.busCount, 1) << "inactive and foreign-group slots are not counted";
    EXPECT_TRUE (state.original);
}

TEST_F (CompareChannelTest, TwoLiveBusesOfOneGroupFallBackToProcessed)
{
    CompareChannel first (Role::bus, group), second (Role::bus, group);
    ASSERT_TRUE (first.writeRequest (L::Compare::original));

    // Reading is not free of side effects here. The first BUS has just written original, yet after
    // one read by each BUS both slots hold processed, so the conflict is settled in the segment
    // and not just in the returned value.
    const auto state = first.readCompareState();
    EXPECT_EQ (state.busCount, 2);
    EXPECT_FALSE (state.original);
    second.readCompareState();

    EXPECT_EQ (shared::loadInt (compareBusSlot (raw.compare.view, 0), L::Compare::abState), L::Compare::processed);
    EXPECT_EQ (shared::loadInt (compareBusSlot (raw.compare.view, 1), L::Compare::abState), L::Compare::processed);
}

TEST_F (CompareChannelTest, ListsConsolesInOrderWithDuplicateMarks)
{
    // Groups B, A, B, C, D in slots 0 to 4. The list keeps the order of first appearance, so B
    // comes before A, and the second B only sets the duplicate mark. C is left out as inactive, D
    // because its owner is still the claiming marker, although its active flag is set.
    writeCompareSlot (compareBusSlot (raw.compare.view, 0), ownerIdIn (livingProcessId(), 1), 0xB, 1, 0, now());
    writeCompareSlot (compareBusSlot (raw.compare.view, 1), ownerIdIn (livingProcessId(), 2), 0xA, 1, 0, now());
    writeCompareSlot (compareBusSlot (raw.compare.view, 2), ownerIdIn (livingProcessId(), 3), 0xB, 1, 0, now());
    writeCompareSlot (compareBusSlot (raw.compare.view, 3), ownerIdIn (livingProcessId(), 4), 0xC, 0, 0, now());
    writeCompareSlot (compareBusSlot (raw.compare.view, 4), L::claimingOwner, 0xD, 1, 0, now());

    // Group 0 holds no slot, so listing works without being in a console.
    const CompareChannel lister (Role::pre, 0);
    const auto consoles = lister.listConsoles();
    ASSERT_EQ (consoles.size(), 2u);
    EXPECT_EQ (consoles[0].group, 0xBu);
    EXPECT_TRUE (consoles[0].duplicate);
    EXPECT_EQ (consoles[1].group, 0xAu);
    EXPECT_FALSE (consoles[1].duplicate);
}

TEST_F (CompareChannelTest, ABusCountsItsPresByHeartbeatAndAcknowledgement)
{
    const CompareChannel bus (Role::bus, group);
    // One millisecond past the limit. Time that passes before the count only makes it older, so
    // the case cannot tip over on a slow run.
    const auto stale = now() - (L::aliveAgeMs + 1);

    // Total takes slots 10, 11 and 12, alive drops the stale 12, and 13 (inactive) and 14 (other
    // group) never count. For original only slot 10 is acknowledged: 12 holds the right state but
    // is not alive.
    writeCompareSlot (comparePreSlot (raw.compare.view, 10), ownerIdIn (livingProcessId(), 10), group, 1, L::Compare::original, now());
    writeCompareSlot (comparePreSlot (raw.compare.view, 11), ownerIdIn (livingProcessId(), 11), group, 1, L::Compare::processed, now());
    writeCompareSlot (comparePreSlot (raw.compare.view, 12), ownerIdIn (livingProcessId(), 12), group, 1, L::Compare::original, stale);
    writeCompareSlot (comparePreSlot (raw.compare.view, 13), ownerIdIn (livingProcessId(), 13), group, 0, L::Compare::original, now());
    writeCompareSlot (comparePreSlot (raw.compare.view, 14), ownerIdIn (livingProcessId(), 14), group + 1, 1, L::Compare::original, now());

    const auto counts = bus.countPres (true);
    EXPECT_EQ (counts.total, 3);
    EXPECT_EQ (counts.alive, 2) << "751 ms without a heartbeat is not alive";
    EXPECT_EQ (counts.acknowledged, 1);
    // Asked for processed, the one match is slot 11.
    EXPECT_EQ (bus.countPres (false).acknowledged, 1);
}

TEST_F (CompareChannelTest, APreAcknowledgesAndWithdrawsOnlyInItsOwnSlot)
{
    CompareChannel pre (Role::pre, group);
    auto* slot = comparePreSlot (raw.compare.view, 0);
    // Zeroed so that the stamp shows: without one, the difference below would be the whole clock
    // value.
    shared::store<std::uint32_t> (slot, L::Compare::heartbeat, 0);

    pre.acknowledge (L::Compare::original);
    EXPECT_EQ (shared::loadInt (slot, L::Compare::abState), L::Compare::original);
    EXPECT_LE (now() - shared::load32 (slot, L::Compare::heartbeat), 1000u) << "stamped";

    pre.withdrawAcknowledgement();
    EXPECT_EQ (shared::loadInt (slot, L::Compare::abState), L::Compare::notSettled);

    // Once the slot is someone else's (it was reaped and claimed again), nothing is written there.
    shared::store (slot, L::Compare::owner, ownerIdIn (livingProcessId(), 99));
    // Ownership is judged by the id now in the slot, not by the claim made at construction, so
    // this state must not arrive.
    pre.acknowledge (L::Compare::processed);
    EXPECT_EQ (shared::loadInt (slot, L::Compare::abState), L::Compare::notSettled);
    // The id goes back before the channel is destroyed, so that it ends as owner of its slot.
    shared::store (slot, L::Compare::owner, pre.getCompareId());
}

TEST_F (CompareChannelTest, ANewClaimFirstReapsSlotsOfEndedProcesses)
{
    const auto ended = ownerIdIn (zarvek::test::endedProcessId());
    // The heartbeats are fresh, so it is the ended process and not the age that gets these slots
    // reaped. Both ranges are cleaned although a PRE is claiming, and the PRE then gets index 0,
    // which was occupied until the reaping.
    writeCompareSlot (compareBusSlot (raw.compare.view, 0), ended, group, 1, 0, now());
    writeCompareSlot (comparePreSlot (raw.compare.view, 0), ended, group, 1, 0, now());

    const CompareChannel pre (Role::pre, group);
    EXPECT_EQ (shared::load64 (compareBusSlot (raw.compare.view, 0), L::Compare::owner), 0u);
    EXPECT_EQ (shared::load64 (comparePreSlot (raw.compare.view, 0), L::Compare::owner), pre.getCompareId());
}
} // namespace
