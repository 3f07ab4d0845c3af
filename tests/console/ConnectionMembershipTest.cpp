/*
 * Follows a Connection as it joins, switches and leaves consoles, with the compare and telemetry
 * slots that each membership holds. switchConsole() publishes a new membership under the next
 * serial, and the audio side adopts it at its next beginAudioBlock(), so an older one is held
 * until no block can touch it. maintain() discards those and mends or rejoins a console that is
 * damaged or never opened. The tests play both threads on one, so begin and end calls must stay
 * paired and their order is the scenario.
 */
#include "console/Connection.h"
#include "console/DirectoryMaintenance.h"
#include "platform/InterProcessMutex.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "support/ConditionWait.h"
#include "support/ConsoleSegments.h"
#include "support/EndedProcess.h"
#include "support/IpcNamespace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::comparePreSlot;
using zarvek::test::telemetrySlot;

constexpr std::uint64_t groupA = 0xA1, groupB = 0xB2;

class ConnectionMembership : public testing::Test
{
protected:
    zarvek::test::ScopedIpcNamespace space;
    zarvek::test::ConsoleSegments raw;
};

TEST_F (ConnectionMembership, StartsInNoConsoleWithOneReadyMembership)
{
    Connection pre (Role::pre);

    // A membership for group 0 exists from construction, so an audio block has one to adopt before
    // a console is joined. Its serial 1 is the base for the numbers below.
    auto* current = pre.currentMembership.load();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->group, 0u);
    EXPECT_EQ (current->serial, 1u);
    EXPECT_TRUE (current->ready);
    EXPECT_EQ (pre.currentGroup(), 0u);
    EXPECT_TRUE (pre.isRegistered());
    EXPECT_EQ (pre.modelIndex.load(), -1);
}

TEST_F (ConnectionMembership, SwitchingToTheCurrentReadyGroupChangesNothing)
{
    Connection pre (Role::pre);
    ASSERT_TRUE (pre.switchConsole (groupA));
    auto* joined = pre.currentMembership.load();

    // Same group and ready, so it returns early with the same object. Serial 1 came from
    // construction and 2 from the first join; this call takes none, and groupB gets 3.
    EXPECT_TRUE (pre.switchConsole (groupA));
    EXPECT_EQ (pre.currentMembership.load(), joined);
    EXPECT_EQ (joined->serial, 2u);

    ASSERT_TRUE (pre.switchConsole (groupB));
    EXPECT_EQ (pre.currentMembership.load()->serial, 3u) << "the serial counter moved only for real switches";
}

TEST_F (ConnectionMembership, LeavingAConsoleAlwaysWorksEvenWithoutSegments)
{
    // A damaged compare segment that a living owner still holds a slot in: nothing of the console can work.
    zarvek::platform::SharedMemory damaged;
    // Opened before raw lets go of its view, so the segment stays mapped throughout.
    ASSERT_TRUE (damaged.open (mappingName (baseNameOf<L::Compare>(), L::Compare::spec), L::Compare::spec.size));
    raw.compare.close();
    auto* bytes = static_cast<std::uint8_t*> (damaged.data());
    // The wrong version makes the header invalid, and the living owner stored next keeps the
    // segment from being set up afresh.
    shared::store<std::uint32_t> (bytes, L::Header::version, 9);
    shared::store (zarvek::test::compareBusSlot (bytes, 3), L::Compare::owner, zarvek::test::ownerIdIn (zarvek::platform::sessionProcessId()));

    Connection pre (Role::pre);
    EXPECT_FALSE (pre.switchConsole (groupA));
    EXPECT_EQ (pre.currentGroup(), groupA) << "the group is taken even though the console is unavailable";
    // Leaving succeeds with the damage still in place, since group 0 needs no slot in any segment.
    EXPECT_TRUE (pre.switchConsole (0));
}

TEST_F (ConnectionMembership, HousekeepingMendsADamagedConsoleInPlaceOrJoinsItAfresh)
{
    struct Case
    {
        const char* what;
        // Gets the whole mapping and its size, so one case can damage either segment.
        std::function<void (std::uint8_t* view, std::size_t size)> damage;
        bool joinedAfresh; ///< the membership's slot went with the damage
    };
    const Case damages[] = {
        { "zeroed", [] (std::uint8_t* view, std::size_t size) { std::memset (view, 0, size); }, true },
        { "every byte 0xFF", [] (std::uint8_t* view, std::size_t size) { std::memset (view, 0xff, size); }, true },
        // The slots, this PRE's own among them, are left as they were: only the header goes back.
        { "the header only", [] (std::uint8_t* view, std::size_t) { std::memset (view, 0xa5, 16); }, false },
    };
    const std::pair<const char*, const L::SegmentSpec*> segments[] = { { "compare", &L::Compare::spec }, { "telemetry", &L::PsuTelemetry::spec } };

    // Two segments times three kinds of damage, each with a new PRE.
    for (const auto& [name, spec] : segments)
        for (const auto& c : damages)
        {
            SCOPED_TRACE (std::string (name) + ", " + c.what);
            Connection pre (Role::pre);
            ASSERT_TRUE (pre.switchConsole (groupA));
            auto* damagedMembership = pre.currentMembership.load();
            const auto damagedSerial = damagedMembership->serial; // its memory may serve a later one

            // Telemetry is opened by group, unlike the one compare segment that the fixture holds.
            const auto telemetry = zarvek::test::openTelemetryOf (groupA);
            c.damage (spec == &L::Compare::spec ? raw.compare.view : telemetry.view, spec->size);
            // The membership sees the damage in the memory itself, before any housekeeping has
            // run.
            EXPECT_TRUE (damagedMembership->isDamaged());

            // One call may not be enough, because rejoining is limited to once per mend interval.
            // The pointer is loaded again in each round since maintain() may replace the
            // membership.
            EXPECT_TRUE (zarvek::test::waitUntil ([&]
            {
                pre.maintain();
                auto* m = pre.currentMembership.load();
                return m->ready && ! m->isDamaged();
            }));

            auto* current = pre.currentMembership.load();
            // A wiped slot is lost, so the PRE joins again and the serial rises. With only the
            // header damaged the slot is still its own, the membership stays and the serial is
            // equal. The saved number is compared because the old object may be gone.
            EXPECT_EQ (current->serial > damagedSerial, c.joinedAfresh);
            EXPECT_EQ (current->group, groupA);
            EXPECT_TRUE (current->ready);
            EXPECT_FALSE (current->isDamaged());
            EXPECT_TRUE (current->compare.isActive());
            EXPECT_TRUE (current->telemetry.holdsSlot());
        }
}

TEST_F (ConnectionMembership, HousekeepingJoinsADamagedConsoleAfreshAtMostOncePerMendInterval)
{
    Connection pre (Role::pre);
    ASSERT_TRUE (pre.switchConsole (groupA));
    const auto damagedSerial = pre.currentMembership.load()->serial;
    // Another process holds the compare segment's initialisation mutex: no mending and no
    // join can open it, and housekeeping keeps trying.
    zarvek::platform::InterProcessMutex initialisation (initMutexNameOf<L::Compare>());
    // Waits for no time at all: the mutex must be free here, or the test stops.
    ASSERT_TRUE (initialisation.lockFor (std::chrono::milliseconds (0)));
    shared::store<std::uint32_t> (raw.compare.view, L::Header::magic, 0x5a5a5a5a);

    // As an editor's ticks call it, far more often than once a second.
    constexpr int ticks = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < ticks; ++tick)
        pre.maintain();
    // Duration divided by duration gives whole intervals. It is measured because a slow run may
    // span more than one.
    const auto intervals = (std::chrono::steady_clock::now() - start) / Connection::mendInterval;

    const auto joins = pre.currentMembership.load()->serial - damagedSerial;
    EXPECT_GE (joins, 1u);
    // One attempt may come at once and one more per full interval. If the 50 ticks fit within one
    // interval, intervals is 0 and exactly one join is allowed.
    EXPECT_LE (joins, 1u + static_cast<std::uint64_t> (intervals));
    initialisation.unlock();
}

TEST_F (ConnectionMembership, AConsoleSegmentThatNeverOpenedIsTriedAgainAtMostOncePerMendIntervalUntilItOpens)
{
    Connection pre (Role::pre);
    // Another process holds the compare segment's initialisation mutex while this PRE joins.
    zarvek::platform::InterProcessMutex initialisation (initMutexNameOf<L::Compare>());
    ASSERT_TRUE (initialisation.lockFor (std::chrono::milliseconds (0)));
    EXPECT_FALSE (pre.switchConsole (groupA));
    // A failed join still takes a serial and becomes the current membership, so serials count
    // attempts.
    const auto firstSerial = pre.currentMembership.load()->serial;
    ASSERT_FALSE (pre.currentMembership.load()->compare.isOpen());
    EXPECT_FALSE (pre.currentMembership.load()->isDamaged()) << "a segment that never opened is not damaged";

    const auto start = std::chrono::steady_clock::now();
    // Two intervals without a pause, so maintain() is called far more often than it may try. With
    // intervals at 2, at most three joins pass.
    const auto later = start + Connection::mendInterval * 2;
    while (std::chrono::steady_clock::now() < later)
        pre.maintain();
    const auto intervals = (std::chrono::steady_clock::now() - start) / Connection::mendInterval;
    const auto joins = pre.currentMembership.load()->serial - firstSerial;
    EXPECT_GE (joins, 1u);
    EXPECT_LE (joins, 1u + static_cast<std::uint64_t> (intervals));
    EXPECT_FALSE (pre.currentMembership.load()->ready);

    initialisation.unlock();
    // The mutex is free now, but the next attempt may not be due yet, hence the wait.
    EXPECT_TRUE (zarvek::test::waitUntil ([&]
    {
        pre.maintain();
        return pre.currentMembership.load()->ready;
    }));
    // The group survives every failed attempt; that is how housekeeping knows what to join.
    EXPECT_EQ (pre.currentGroup(), groupA);
    EXPECT_TRUE (pre.currentMembership.load()->compare.isActive());
}

TEST_F (ConnectionMembership, APreFindingEveryTelemetrySlotTakenIsNotReadyAndNotCounted)
{
    // Filled before the PRE joins. Each slot gets its own id of a living process, starting at 1,
    // so none can be reaped to make room.
    const auto telemetry = zarvek::test::openTelemetryOf (groupA);
    for (int i = 0; i < L::PsuTelemetry::slotCount; ++i)
        shared::store (telemetrySlot (telemetry.view, i), L::PsuTelemetry::owner, zarvek::test::ownerIdIn (zarvek::test::livingProcessId(), static_cast<std::uint32_t> (i + 1)));

    Connection pre (Role::pre);
    EXPECT_FALSE (pre.switchConsole (groupA));

    auto* membership = pre.currentMembership.load();
    EXPECT_FALSE (membership->ready);
    EXPECT_TRUE (membership->compare.holdsSlot()) << "it claimed a compare slot";
    // The compare slot was claimed before telemetry turned out to be full. Left active, it would
    // add to the BUS's total a PRE that cannot take part.
    EXPECT_EQ (shared::loadInt (comparePreSlot (raw.compare.view, 0), L::Compare::active), 0) << "but set it inactive";
}

TEST_F (ConnectionMembership, SwitchingSetsTheOldCompareSlotInactiveAtOnce)
{
    Connection pre (Role::pre);
    ASSERT_TRUE (pre.switchConsole (groupA));
    // The open block keeps the first memberships within reach, so slot 0 stays owned during the
    // switch.
    pre.beginAudioBlock();
    ASSERT_TRUE (pre.switchConsole (groupB));

    // The flag drops during the switch, not at the end of the block, so the PRE is never counted
    // in two consoles. The new membership is at index 1 because slot 0 is not free yet.
    EXPECT_EQ (shared::loadInt (comparePreSlot (raw.compare.view, 0), L::Compare::active), 0);
    EXPECT_EQ (shared::loadInt (comparePreSlot (raw.compare.view, 1), L::Compare::active), 1);
    pre.endAudioBlock();
}

TEST_F (ConnectionMembership, KeepsEveryMembershipTheAudioThreadMayStillTouch)
{
    Connection pre (Role::pre);
    // This block reports serial 1 as used, which all the counts below rest on.
    auto& first = pre.beginAudioBlock();
    pre.endAudioBlock();
    ASSERT_EQ (first.serial, 1u);

    // Two quick switches while a block runs with the first membership.
    pre.beginAudioBlock();
    pre.switchConsole (groupA);
    pre.switchConsole (groupB);
    // Serials 1, 2 for groupA and 3 for groupB.
    EXPECT_EQ (pre.heldMembershipCount(), 3u);
    pre.maintain();
    // While a block is active, it may have adopted anything from its reported serial upwards, so 2
    // must stay as well, although 3 is already published.
    EXPECT_EQ (pre.heldMembershipCount(), 3u) << "block active, reported serial 1: nothing below it";
    pre.endAudioBlock();

    // Idle, serial 1 reported: the next block will still touch the first membership.
    pre.maintain();
    // Serial 2 was never adopted and is no longer published, so it goes. Serial 1 stays because
    // the next block still touches it when it moves on, and 3 is current.
    EXPECT_EQ (pre.heldMembershipCount(), 2u);
    EXPECT_EQ (pre.audioMembership, &first);

    auto& adopted = pre.beginAudioBlock();
    EXPECT_EQ (adopted.group, groupB);
    pre.endAudioBlock();
    pre.maintain();
    // Now serial 3 is both the last used and the published one, so 1 is out of reach.
    EXPECT_EQ (pre.heldMembershipCount(), 1u);
}

TEST_F (ConnectionMembership, AdoptingANewMembershipStopsTheOldLoadContribution)
{
    Connection pre (Role::pre);
    ASSERT_TRUE (pre.switchConsole (groupA));
    auto& inA = pre.beginAudioBlock();
    // Raises the flag for this PRE's load in groupA, which the raw view reads back below.
    inA.telemetry.publishLevel (true, 0.5f);
    pre.endAudioBlock();

    const auto telemetry = zarvek::test::openTelemetryOf (groupA);
    ASSERT_EQ (shared::load32 (telemetrySlot (telemetry.view, 0), L::PsuTelemetry::mixLinkFlag), 1u);

    pre.switchConsole (groupB);
    // The switch alone leaves the flag up. It falls in the next beginAudioBlock(), as the new
    // membership is adopted, so the old one must be kept until then.
    EXPECT_EQ (shared::load32 (telemetrySlot (telemetry.view, 0), L::PsuTelemetry::mixLinkFlag), 1u);
    pre.beginAudioBlock();
    EXPECT_EQ (shared::load32 (telemetrySlot (telemetry.view, 0), L::PsuTelemetry::mixLinkFlag), 0u);
    pre.endAudioBlock();
}

TEST_F (ConnectionMembership, TheMaintenanceThreadRunsWhileAConsoleIsJoined)
{
    EXPECT_FALSE (DirectoryMaintenance::isRunningInProcess());
    {
        Connection pre (Role::pre);
        ASSERT_TRUE (pre.switchConsole (groupA));
        EXPECT_TRUE (DirectoryMaintenance::isRunningInProcess());

        // No audio block has run, so the groupA membership was never adopted and switchConsole()
        // can discard it itself, without maintain(). The thread ends with it.
        pre.switchConsole (0);
        EXPECT_FALSE (DirectoryMaintenance::isRunningInProcess()) << "the last joined membership was discarded";

        ASSERT_TRUE (pre.switchConsole (groupB));
        EXPECT_TRUE (DirectoryMaintenance::isRunningInProcess()) << "a new join starts a new thread";
    }
    // Destroying the Connection while joined must stop the thread too.
    EXPECT_FALSE (DirectoryMaintenance::isRunningInProcess());
}

TEST_F (ConnectionMembership, ABusSharingItsGroupCannotSwitchTheConsole)
{
    Connection bus (Role::bus), pre (Role::pre);
    ASSERT_TRUE (bus.switchConsole (groupA));
    ASSERT_TRUE (pre.switchConsole (groupA));
    EXPECT_TRUE (bus.getToneChannel().hasClaimedSlot());

    EXPECT_TRUE (bus.requestCompareState (1));
    // The PRE reads the request straight from the compare segment, with no step in between.
    EXPECT_TRUE (pre.currentMembership.load()->compare.readCompareState().original);
    EXPECT_FALSE (pre.requestCompareState (1)) << "only a BUS requests";

    Connection rival (Role::bus);
    ASSERT_TRUE (rival.switchConsole (groupA));
    // The earlier request was accepted, but a second BUS in the group now blocks new ones and also
    // cancels the old: the PRE no longer reads original.
    EXPECT_FALSE (bus.requestCompareState (1));
    EXPECT_EQ (bus.readCompareState().busCount, 2);
    EXPECT_FALSE (pre.currentMembership.load()->compare.readCompareState().original);
}

TEST_F (ConnectionMembership, ABusCountsItsPresAndTheirAcknowledgements)
{
    Connection bus (Role::bus), pre (Role::pre);
    ASSERT_TRUE (bus.switchConsole (groupA));
    ASSERT_TRUE (pre.switchConsole (groupA));
    ASSERT_TRUE (bus.requestCompareState (1));

    // The acknowledgement goes through the membership the block adopted, as on the audio thread,
    // so it lands in that membership's own slot.
    auto& membership = pre.beginAudioBlock();
    membership.compare.acknowledge (L::Compare::original);
    pre.endAudioBlock();

    const auto counts = bus.countConsolePres();
    EXPECT_EQ (counts.total, 1);
    EXPECT_EQ (counts.alive, 1);
    // It counts because the state acknowledged is the one the BUS requested above.
    EXPECT_EQ (counts.acknowledged, 1);
    EXPECT_TRUE (bus.isConsoleAvailable());
}
} // namespace
