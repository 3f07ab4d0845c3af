#pragma once

#include "console/Role.h"
#include "console/SharedSegment.h"
#include "console/SlotReaper.h"

#include <cstdint>
#include <vector>

namespace zarvek::console
{
/** The console's A/B state as one membership sees it. */
struct CompareState
{
    std::int32_t busCount = 0; ///< live BUS slots of the group
    bool original = false;     ///< that BUS requests "ORIGINAL" (only when busCount is 1)
};

/** One console announced by a live BUS in the compare segment. */
struct ConsoleListEntry
{
    std::uint64_t group = 0;
    bool duplicate = false; ///< at least two active BUS slots carry the group
};

/** PRE slots of a BUS's group, as the BUS's status counts them. */
struct CompareStatusCounts
{
    std::int32_t total = 0;
    std::int32_t alive = 0;        ///< heartbeat at most 750 ms old
    std::int32_t acknowledged = 0; ///< alive and settled in the state the BUS requests
};

/** The compare segment as one console membership uses it: its own BUS or PRE slot
    (claimed for a non-zero group) with the A/B word and heartbeat, and read access
    to every BUS slot. */
class CompareChannel
{
public:
    /** Opens the segment and, for a non-zero group, claims a slot; housekeeping's
        joins wait less for another opener (see SegmentWait). */
    CompareChannel (Role role, std::uint64_t group, SegmentWait wait = SegmentWait::opening);
    ~CompareChannel();

    CompareChannel (const CompareChannel&) = delete;
    CompareChannel& operator= (const CompareChannel&) = delete;

    /** Stamps the own slot with the millisecond counter. Audio thread safe. */
    void heartbeat() noexcept;

    /** Live BUS slots of the group and whether that one BUS requests "ORIGINAL".
        A BUS that is not alone in its group falls back to "PROCESSED" in its own
        slot. Audio thread safe. */
    CompareState readCompareState() noexcept;

    /** PRE: writes the acknowledgement (0 settling, 1 "PROCESSED", 2 "ORIGINAL")
        and stamps the heartbeat. Audio thread safe. */
    void acknowledge (std::int32_t state) noexcept;

    /** PRE: nothing acknowledged any more (the instance stops processing). */
    void withdrawAcknowledgement() noexcept;

    /** BUS: writes the A/B request (1 "PROCESSED", 2 "ORIGINAL") into the own slot
        and stamps the heartbeat; false without an own slot. Message thread. */
    bool writeRequest (std::int32_t state) noexcept;

    /** BUS: the A/B request asked for last, whether or not a slot took it; 0 before the first. */
    std::int32_t lastRequest() const noexcept { return askedRequest; }

    /** The consoles that active BUS slots announce, in order of first appearance. */
    std::vector<ConsoleListEntry> listConsoles() const;

    /** BUS: the PRE slots of this channel's group, with the acknowledgements
        that match the given request. */
    CompareStatusCounts countPres (bool originalRequested) const noexcept;

    /** Frees BUS and PRE slots of processes that have ended. Makes system calls. */
    void reapDeadSlots();

    /** Stops others counting the own slot (active 0) while keeping it. */
    void deactivate() noexcept;

    /** The own slot is claimed, still owned and active. */
    bool isActive() const noexcept;

    /** A mapping of the segment that another process cut short is attached again, at
        the same addresses (see reattachSegment); the slot claimed in it counts again
        when the segment kept it. Message thread; the audio thread may use the channel. */
    void reattach();

    /** The segment's header mended where damaged (see mendHeader). What the mapping
        cannot show (see failsCheck) is left to a membership joined afresh. */
    void repair();

    /** What it had was damaged since: the segment it opened (see isDamaged of a
        segment), or the slot it claimed, which damage can take away but never gives
        back. A segment it never opened is not damaged. */
    bool isDamaged() const noexcept;

    /** Housekeeping's check (see failsCheck of a segment), or the slot is lost. */
    bool failsCheck() const;

    bool isOpen() const noexcept { return slotBase != nullptr; }
    bool holdsSlot() const noexcept;
    bool isBus() const noexcept { return role == Role::bus; }
    std::uint64_t getGroup() const noexcept { return group; }
    std::uint64_t getCompareId() const noexcept { return compareId; }

private:
    void claimSlot();

    SharedSegment segment;
    std::uint8_t* slotBase = nullptr;
    std::uint8_t* claimedSlot = nullptr;
    Role role;
    std::uint64_t group;
    std::uint64_t compareId = 0;
    std::int32_t askedRequest = 0;
    SlotReaper busReaper, preReaper;
};
} // namespace zarvek::console
