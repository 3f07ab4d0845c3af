#pragma once

#include "console/CompareChannel.h"
#include "console/PsuTelemetryChannel.h"
#include "console/Role.h"

#include <cstdint>
#include <memory>

namespace zarvek::console
{
class DirectoryMaintenance;

/** One instance's part in one console group: its PSU telemetry and compare
    channels. Made and destroyed on the message thread only; the audio thread
    uses the one it adopted (see Connection). */
class ConsoleMembership
{
public:
    /** Opens the group's channels; housekeeping's joins wait less for another opener
        of their segments (see SegmentWait). */
    ConsoleMembership (Role role, std::uint64_t group, std::uint64_t serial, SegmentWait wait = SegmentWait::opening);
    ~ConsoleMembership();

    ConsoleMembership (const ConsoleMembership&) = delete;
    ConsoleMembership& operator= (const ConsoleMembership&) = delete;

    const std::uint64_t group;  ///< 0 = no console
    const std::uint64_t serial; ///< 1, 2, 3 ... in creation order per connection
    PsuTelemetryChannel telemetry;
    CompareChannel compare;

    /** Everything the role needs was had: always for group 0; otherwise the
        telemetry segment, a PRE's telemetry slot and an active compare slot. */
    bool ready = false;

    /** Both channels' mappings that another process cut short are attached again. */
    void reattach();

    /** Both channels' headers mended where damaged (see mendHeader); slots that went
        with the damage stay lost, and the membership damaged. */
    void repair();

    /** Something a channel had (a segment it opened, a slot it claimed) was damaged
        since. Segments that never opened are not: the membership is not ready, and
        housekeeping joins again. */
    bool isDamaged() const noexcept;

    /** Housekeeping's check of both channels (see failsCheck of a segment), or a slot is
        lost. A membership whose names lead elsewhere is not attached there under the
        audio thread: the console is joined afresh, and it goes once the audio thread has
        left it. */
    bool failsCheck() const;

private:
    std::shared_ptr<DirectoryMaintenance> maintenance;
};
} // namespace zarvek::console
