/*
 * Opens one instance's two channels for a console group and treats them as a pair: the constructor
 * settles whether the membership is ready, and the later calls for attaching, mending and checking
 * go to both channels.
 */
#include "console/ConsoleMembership.h"

#include "console/DirectoryMaintenance.h"

namespace zarvek::console
{
ConsoleMembership::ConsoleMembership (Role role, std::uint64_t groupId, std::uint64_t serialNumber, SegmentWait wait)
    : group (groupId),
      serial (serialNumber),
      telemetry (role == Role::pre, groupId, wait),
      compare (role, groupId, wait)
{
    if (group == 0)
    {
        ready = true;
        return;
    }

    ready = telemetry.isOpen() && (role == Role::bus || telemetry.holdsSlot()) && compare.isActive();

    // Without this a PRE that got its compare slot but no telemetry slot would stay active in a
    // console it cannot serve. Group 0 has returned above, so it takes no maintenance share.
    if (! ready)
        compare.deactivate();
    else
        maintenance = DirectoryMaintenance::acquireShared();
}

void ConsoleMembership::reattach()
{
    telemetry.reattach();
    compare.reattach();
}

void ConsoleMembership::repair()
{
    telemetry.repair();
    compare.repair();
}

bool ConsoleMembership::isDamaged() const noexcept
{
    return telemetry.isDamaged() || compare.isDamaged();
}

bool ConsoleMembership::failsCheck() const
{
    return telemetry.failsCheck() || compare.failsCheck();
}

// Members go in reverse order: the maintenance share, then the compare slot,
// then the telemetry slot.
ConsoleMembership::~ConsoleMembership() = default;
} // namespace zarvek::console
