#pragma once

#include "console/SharedSegment.h"
#include "console/SlotReaper.h"

#include <cstdint>

namespace zarvek::console
{
/** The levels of a console's mix-linked PREs, summed for its console load. */
struct ConsoleLoad
{
    float sum = 0.0f;
    int count = 0;
};

/** The PSU telemetry segment of one console group as one membership uses it.
    A PRE's membership (the writer) owns one slot and publishes its level in it
    every processed block; readers sum the live levels. */
class PsuTelemetryChannel
{
public:
    /** Opens the group's segment (none for group 0) and, as a writer, claims a slot;
        housekeeping's joins wait less for another opener (see SegmentWait). */
    PsuTelemetryChannel (bool writer, std::uint64_t group, SegmentWait wait = SegmentWait::opening);
    ~PsuTelemetryChannel();

    PsuTelemetryChannel (const PsuTelemetryChannel&) = delete;
    PsuTelemetryChannel& operator= (const PsuTelemetryChannel&) = delete;

    /** Writes the level (negative gives 0, at most 1.5), the time and the mix-link
        flag into the own slot. Audio thread: plain stores, no system call. */
    void publishLevel (bool mixLinked, float level) noexcept;

    /** Clears the own slot's mix-link flag: the console stops counting this level. */
    void markInactive() noexcept;

    /** Sum of the levels of slots with the flag set, a stamp at most 750 ms old and
        an owner; levels that are not numbers count as 0, others are kept to 0..1.5.
        The own slot is left out unless asked for. Audio thread safe. */
    ConsoleLoad readConsoleLoad (bool includeOwnSlot) const noexcept;

    /** Frees slots of processes that have ended. Makes system calls. */
    void reapDeadSlots();

    /** A mapping of the segment that another process cut short is attached again, at
        the same addresses (see reattachSegment); the slot claimed in it counts again
        when the segment kept it. Message thread; the audio thread may use the channel. */
    void reattach();

    /** The segment's header mended where damaged (see mendHeader). What the mapping
        cannot show (see failsCheck) is left to a membership joined afresh. */
    void repair();

    /** What it had was damaged since: the segment it opened (see isDamaged of a
        segment) or the slot it claimed. A segment it never opened is not damaged. */
    bool isDamaged() const noexcept;

    /** Housekeeping's check (see failsCheck of a segment), or the slot is lost. */
    bool failsCheck() const;

    bool isOpen() const noexcept { return slotBase != nullptr; }
    bool holdsSlot() const noexcept;
    int getSlotIndex() const noexcept { return claimedIndex; }
    std::uint64_t getTelemetryId() const noexcept { return telemetryId; }

    /** The segment's view (null when not open). */
    std::uint8_t* view() const noexcept { return slotBase; }

private:
    std::uint8_t* ownSlot() const noexcept;

    bool writer;
    std::uint64_t group;
    SharedSegment segment;
    std::uint8_t* slotBase = nullptr;
    int claimedIndex = -1;
    std::uint64_t telemetryId = 0;
    SlotReaper reaper;
};
} // namespace zarvek::console
