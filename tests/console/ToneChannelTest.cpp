/*
 * Checks how the BUS and PRE ends of the tone channel share slots in one shared segment. A channel
 * opened with true claims a slot and writes its tone there; one opened with false claims none and
 * looks a tone up by group. The fixture maps the same segment a second time as raw, through which
 * tests inspect slots, forge them or damage the whole segment. A reader that finds no single
 * usable tone is expected to return the neutral one, 0 dB and a factor of 1.
 */
#include "console/ToneChannel.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"
#include "support/processes/EndedProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::toneSlot;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr std::uint64_t group = 0x51;

class ToneChannelTest : public testing::Test
{
protected:
    /** A slot as another BUS process would have written it. */
    void writeForeignSlot (int index, std::uint64_t slotGroup, float preDrive, float alive)
    {
        // The owner is stored last, when the slot's group and values are already in place. It
        // names a living process, because opening a channel reaps the slots of ended ones, and
        // index + 1 keeps two forged owners apart.
        auto* slot = toneSlot (raw.tone.view, index);
        shared::store (slot, L::Tone::group, slotGroup);
        shared::storeFloat (slot, L::Tone::preDriveDb, preDrive);
        shared::storeFloat (slot, L::Tone::aliveFactor, alive);
        shared::store (slot, L::Tone::owner, zarvek::test::ownerIdIn (zarvek::test::livingProcessId(), static_cast<std::uint32_t> (index + 1)));
    }

    // Declared before raw, so that it is built first and destroyed last: the raw segments are
    // opened and closed inside this namespace.
    zarvek::test::ScopedIpcNamespace space;
    zarvek::test::ConsoleSegments raw;
};

TEST_F (ToneChannelTest, ABusWhoseSlotWentWithDamageClaimsANewOneWithItsLastTone)
{
    ToneChannel bus, pre;
    bus.open (true);
    pre.open (false);
    bus.setGroup (group);
    bus.writePreDrive (6.0f);
    bus.writeAliveFactor (1.5f);

    // This wipes the header and every slot, the stored tone included, so the 6.0 and 1.5 read at
    // the end can only come from what the bus object kept for itself.
    std::memset (raw.tone.view, 0xff, L::Tone::spec.size);
    EXPECT_EQ (pre.readTone (group).preDriveDb, 0.0f);
    EXPECT_FALSE (bus.hasClaimedSlot());

    pre.repair (group);
    bus.repair (group);
    EXPECT_EQ (shared::load32 (raw.tone.view, L::Header::magic), L::Tone::spec.magic) << "set up afresh";
    EXPECT_TRUE (bus.hasClaimedSlot());
    const auto tone = pre.readTone (group);
    EXPECT_EQ (tone.preDriveDb, 6.0f);
    EXPECT_EQ (tone.aliveFactor, 1.5f);
}

TEST_F (ToneChannelTest, ABusClaimsASlotThatStartsNeutralAndFollowsItsConsole)
{
    ToneChannel bus, pre;
    bus.open (true);
    pre.open (false);
    ASSERT_TRUE (bus.hasClaimedSlot());
    EXPECT_FALSE (pre.hasClaimedSlot());

    const auto* slot = toneSlot (raw.tone.view, 0);
    // An owner that is neither 0 (free) nor claimingOwner shows that the claim was completed.
    EXPECT_NE (shared::load64 (slot, L::Tone::owner), 0u);
    EXPECT_NE (shared::load64 (slot, L::Tone::owner), L::claimingOwner);
    EXPECT_EQ (shared::load64 (slot, L::Tone::group), 0u);

    EXPECT_EQ (pre.readTone (group).preDriveDb, 0.0f) << "the slot is in no console yet";
    bus.setGroup (group);
    bus.writePreDrive (6.0f);
    bus.writeAliveFactor (1.5f);

    const auto tone = pre.readTone (group);
    EXPECT_EQ (tone.preDriveDb, 6.0f);
    EXPECT_EQ (tone.aliveFactor, 1.5f);
    // Neither a neighbouring group nor group 0, which a slot holds before it joins a console, may
    // pick up this bus's tone.
    EXPECT_EQ (pre.readTone (group + 1).aliveFactor, 1.0f);
    EXPECT_EQ (pre.readTone (0).preDriveDb, 0.0f);
}

TEST_F (ToneChannelTest, StoresTheBusParametersWithinTheirRanges)
{
    struct Case
    {
        float preDrive, storedPreDrive, alive, storedAlive;
    };
    // Values out of range go to the nearer limit, but NaN goes to the neutral value. In the last
    // row the factor becomes 1.0 although the row before left 0.0, so NaN does replace what was
    // stored.
    const Case cases[] = {
        { 30.0f, 24.0f, 1.5f, 1.5f },
        { -3.0f, 0.0f, 5.0f, 4.0f },
        { nan, 0.0f, -0.1f, 0.0f },
        { 12.0f, 12.0f, nan, 1.0f },
    };

    ToneChannel bus;
    bus.open (true);
    for (const auto& c : cases)
    {
        bus.writePreDrive (c.preDrive);
        bus.writeAliveFactor (c.alive);
        const auto* slot = toneSlot (raw.tone.view, 0);
        EXPECT_EQ (shared::loadFloat (slot, L::Tone::preDriveDb), c.storedPreDrive);
        EXPECT_EQ (shared::loadFloat (slot, L::Tone::aliveFactor), c.storedAlive);
    }
}

TEST_F (ToneChannelTest, ValuesFromAnotherProcessAreCheckedBeforeUse)
{
    struct Case
    {
        float preDrive, alive, readPreDrive, readAlive;
    };
    // These values go into the slot without passing the writer's limits, so the reader has to
    // apply its own. Infinities count as invalid rather than large: +infinity reads as 0 dB, not
    // 24, and -infinity as a factor of 1, not 0.
    const Case cases[] = {
        { 100.0f, 9.0f, 24.0f, 4.0f },
        { -5.0f, -5.0f, 0.0f, 0.0f },
        { nan, nan, 0.0f, 1.0f },
        { infinity, -infinity, 0.0f, 1.0f },
    };

    ToneChannel pre;
    pre.open (false);
    for (const auto& c : cases)
    {
        // Each round overwrites the same slot, as a second one in the group would make the tone
        // neutral whatever its values.
        writeForeignSlot (4, group, c.preDrive, c.alive);
        const auto tone = pre.readTone (group);
        EXPECT_EQ (tone.preDriveDb, c.readPreDrive);
        EXPECT_EQ (tone.aliveFactor, c.readAlive);
    }
}

TEST_F (ToneChannelTest, TwoBusesInOneGroupCancelEachOthersTone)
{
    // With 6 dB and 3 dB in one group, the result is 0 dB: neither bus wins and the two are not
    // added.
    writeForeignSlot (2, group, 6.0f, 2.0f);
    writeForeignSlot (9, group, 3.0f, 0.5f);

    ToneChannel pre;
    pre.open (false);
    const auto tone = pre.readTone (group);
    EXPECT_EQ (tone.preDriveDb, 0.0f);
    EXPECT_EQ (tone.aliveFactor, 1.0f);
}

TEST_F (ToneChannelTest, The33rdBusHasNoSlotAndWritesNothing)
{
    // The buses stay alive to the end of the test, since a destroyed one would give its slot back
    // and leave room for the extra bus.
    std::vector<std::unique_ptr<ToneChannel>> buses;
    for (int i = 0; i < L::Tone::slotCount; ++i)
    {
        buses.push_back (std::make_unique<ToneChannel>());
        buses.back()->open (true);
        ASSERT_TRUE (buses.back()->hasClaimedSlot());
    }

    ToneChannel extra;
    extra.open (true);
    EXPECT_FALSE (extra.hasClaimedSlot());
    // Claimed slots start at 0 dB, so a 20 dB write that landed in another bus's slot would show
    // up below.
    extra.writePreDrive (20.0f);
    for (int i = 0; i < L::Tone::slotCount; ++i)
        ASSERT_EQ (shared::loadFloat (toneSlot (raw.tone.view, i), L::Tone::preDriveDb), 0.0f);
}

TEST_F (ToneChannelTest, ReleasesItsSlotAndReapsSlotsOfEndedProcesses)
{
    {
        // The inner block destroys the bus, and its destructor is expected to clear both owner and
        // group.
        ToneChannel bus;
        bus.open (true);
        bus.setGroup (group);
    }
    EXPECT_EQ (shared::load64 (toneSlot (raw.tone.view, 0), L::Tone::owner), 0u);
    EXPECT_EQ (shared::load64 (toneSlot (raw.tone.view, 0), L::Tone::group), 0u);

    auto* slot = toneSlot (raw.tone.view, 5);
    shared::store (slot, L::Tone::group, group);
    shared::store (slot, L::Tone::owner, zarvek::test::ownerIdIn (zarvek::test::endedProcessId()));

    // Opened as a reader, it claims no slot itself, so the cleared fields come from reaping alone.
    ToneChannel opener;
    opener.open (false); // opening reaps
    EXPECT_EQ (shared::load64 (slot, L::Tone::owner), 0u);
    EXPECT_EQ (shared::load64 (slot, L::Tone::group), 0u);
}
} // namespace
