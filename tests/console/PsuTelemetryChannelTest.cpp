/*
 * Checks how a telemetry channel claims a slot in its group's shared segment, publishes a level
 * there, adds up the levels of the group and gives the slot back. The fixture maps the same
 * segment a second time, so tests can read what a channel wrote and plant slots that appear to
 * belong to other processes. Stamps come from the system millisecond clock, because a reader
 * judges by their age whether a slot is still alive.
 */
#include "console/PsuTelemetryChannel.h"
#include "platform/Clock.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"
#include "support/processes/EndedProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::livingProcessId;
using zarvek::test::ownerIdIn;
using zarvek::test::telemetrySlot;

constexpr std::uint64_t group = 0x99;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

class PsuTelemetryChannelTest : public testing::Test
{
protected:
    // Fills a slot as another process's channel would leave it, without any range check on the
    // level. The owner is stored last, when the other fields are already in place.
    void writeForeignSlot (int index, std::uint32_t flag, float level, std::uint32_t stamp, std::uint64_t owner)
    {
        auto* slot = telemetrySlot (raw.view, index);
        shared::store (slot, L::PsuTelemetry::mixLinkFlag, flag);
        shared::storeFloat (slot, L::PsuTelemetry::level, level);
        shared::store (slot, L::PsuTelemetry::stamp, stamp);
        shared::store (slot, L::PsuTelemetry::owner, owner);
    }

    std::uint32_t now() const { return zarvek::platform::systemMilliseconds(); }

    // Constructed before the raw mapping and destroyed after it. The raw mapping in turn outlives
    // the channels that tests create, so a slot can still be read once its channel is gone.
    zarvek::test::ScopedIpcNamespace space;
    SharedSegment raw = zarvek::test::openTelemetryOf (group);
};

TEST_F (PsuTelemetryChannelTest, OnlyAPresMembershipClaimsASlot)
{
    // The first argument makes the channel a PRE, the second names its group. A BUS opens the
    // segment for reading levels but takes no slot, and group 0 opens nothing even for a PRE.
    const PsuTelemetryChannel pre (true, group), bus (false, group), none (true, 0);

    EXPECT_TRUE (pre.holdsSlot());
    EXPECT_EQ (pre.getSlotIndex(), 0);
    EXPECT_EQ (shared::load64 (telemetrySlot (raw.view, 0), L::PsuTelemetry::owner), pre.getTelemetryId());
    // Claiming alone does not make the slot count; the flag stays 0 until a level is published as
    // mix-linked.
    EXPECT_EQ (shared::load32 (telemetrySlot (raw.view, 0), L::PsuTelemetry::mixLinkFlag), 0u);

    EXPECT_TRUE (bus.isOpen());
    EXPECT_FALSE (bus.holdsSlot());
    EXPECT_FALSE (none.isOpen());
}

TEST_F (PsuTelemetryChannelTest, PublishesTheLevelWithinItsRange)
{
    PsuTelemetryChannel pre (true, group);
    const auto* slot = telemetrySlot (raw.view, 0);

    struct Case
    {
        float level, stored;
    };
    // Levels are limited to 0 to 1.5 before they are stored: -1.0 becomes 0.0, 2.0 becomes 1.5,
    // and 0.7 passes unchanged.
    for (const auto& c : { Case { 0.7f, 0.7f }, Case { -1.0f, 0.0f }, Case { 2.0f, 1.5f } })
    {
        pre.publishLevel (true, c.level);
        EXPECT_EQ (shared::loadFloat (slot, L::PsuTelemetry::level), c.stored);
        EXPECT_EQ (shared::load32 (slot, L::PsuTelemetry::mixLinkFlag), 1u);
    }

    // NaN is equal to nothing, itself included, so this needs isnan instead of an equality check.
    pre.publishLevel (true, nan);
    EXPECT_TRUE (std::isnan (shared::loadFloat (slot, L::PsuTelemetry::level))) << "passed on; readers count it as 0";

    pre.markInactive();
    EXPECT_EQ (shared::load32 (slot, L::PsuTelemetry::mixLinkFlag), 0u);
}

TEST_F (PsuTelemetryChannelTest, SumsOnlyLiveMixLinkedLevelsAndChecksEachOne)
{
    // One millisecond older than the age that still counts as alive.
    const auto stale = now() - (L::aliveAgeMs + 1);
    writeForeignSlot (10, 1, 0.5f, now(), ownerIdIn (livingProcessId(), 10));
    writeForeignSlot (11, 1, -0.25f, now(), ownerIdIn (livingProcessId(), 11));
    writeForeignSlot (12, 1, nan, now(), ownerIdIn (livingProcessId(), 12));
    writeForeignSlot (13, 1, 7.0f, now(), ownerIdIn (livingProcessId(), 13));
    writeForeignSlot (14, 1, 0.5f, stale, ownerIdIn (livingProcessId(), 14));
    writeForeignSlot (15, 0, 0.5f, now(), ownerIdIn (livingProcessId(), 15));
    writeForeignSlot (16, 1, 0.5f, now(), 0);

    PsuTelemetryChannel pre (true, group);
    pre.publishLevel (true, 0.25f);

    // Slots 10 to 13 count, with 0.5, 0 for the negative level, 0 for NaN and 1.5 for 7.0, so four
    // slots give 2.0. Slot 14 is stale, 15 is not mix-linked and 16 has no owner. An out-of-range
    // level is corrected but its slot still counts.
    const auto others = pre.readConsoleLoad (false);
    EXPECT_EQ (others.count, 4);
    EXPECT_FLOAT_EQ (others.sum, 0.5f + 0.0f + 0.0f + 1.5f);

    // Passing true adds the channel's own 0.25, making five slots and 2.25.
    const auto all = pre.readConsoleLoad (true);
    EXPECT_EQ (all.count, 5);
    EXPECT_FLOAT_EQ (all.sum, 2.25f);
}

TEST_F (PsuTelemetryChannelTest, ReadsNothingFromASegmentWhoseHeaderIsNotTelemetry)
{
    writeForeignSlot (3, 1, 0.5f, now(), ownerIdIn (livingProcessId(), 3));
    const PsuTelemetryChannel bus (false, group);
    ASSERT_EQ (bus.readConsoleLoad (true).count, 1);

    // The count of 1 above shows that the slot is readable, so the 0 below comes from the header
    // alone. The header is checked on reading, not just when the channel opens.
    shared::store<std::uint32_t> (raw.view, L::Header::version, 4);
    EXPECT_EQ (bus.readConsoleLoad (true).count, 0);
    shared::store<std::uint32_t> (raw.view, L::Header::version, L::PsuTelemetry::spec.version);
}

TEST_F (PsuTelemetryChannelTest, ReleasesItsSlotWhenDestroyed)
{
    {
        PsuTelemetryChannel pre (true, group);
        pre.publishLevel (true, 0.5f);
    }
    EXPECT_EQ (shared::load64 (telemetrySlot (raw.view, 0), L::PsuTelemetry::owner), 0u);
    EXPECT_EQ (shared::load32 (telemetrySlot (raw.view, 0), L::PsuTelemetry::mixLinkFlag), 0u);
}
} // namespace
