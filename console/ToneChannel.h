#pragma once

#include "console/SharedSegment.h"
#include "console/SlotReaper.h"

#include <atomic>
#include <cstdint>

namespace zarvek::console
{
/** PRE DRIVE and PRE ALIVE that a console's BUS sends to its PREs. */
struct ToneValues
{
    float preDriveDb = layout::Tone::neutralPreDriveDb;
    float aliveFactor = layout::Tone::neutralAliveFactor;
};

/** The tone segment: one slot per BUS with its console's PRE DRIVE and PRE ALIVE.
    Every instance reads it; a BUS owns one slot. */
class ToneChannel
{
public:
    ToneChannel();
    ~ToneChannel();

    ToneChannel (const ToneChannel&) = delete;
    ToneChannel& operator= (const ToneChannel&) = delete;

    /** Opens the segment and reaps dead owners' slots; a BUS also claims a slot. */
    void open (bool claimSlot, SegmentWait wait = SegmentWait::opening);

    /** Housekeeping: a segment that did not open is opened (see open); a BUS that claims a
        slot in it sets its console's group and the tone it sent last. */
    void openIfMissing (bool claimSlot, std::uint64_t group);

    /** The tone of the group's one BUS; neutral values without a segment, for
        group 0, or when no slot or more than one carries the group (two BUS
        instances in a group cancel each other's tone). Values out of their range
        are brought into it, values that are not numbers read as neutral. Audio
        thread: no lock, no allocation, no system call. */
    ToneValues readTone (std::uint64_t group) const noexcept;

    void reapDeadSlots();

    /** Releases a claimed slot (group, then owner, to 0) and closes the segment. */
    void close() noexcept;

    /** BUS: the claimed slot follows the BUS's console. */
    void setGroup (std::uint64_t group) noexcept;

    /** BUS: stores the PRE DRIVE in dB (0 when negative or not a number, at most 24). */
    void writePreDrive (float db) noexcept;

    /** BUS: stores the PRE ALIVE factor (1 when not a number, 0 when negative, at most 4). */
    void writeAliveFactor (float factor) noexcept;

    /** The segment is attached to what its name leads to and its header mended (see
        repairSegment); then a BUS whose slot went with the damage, or stayed behind in
        an object that lost its name, claims a new one, with its console's group and the
        tone it sent last. */
    void repair (std::uint64_t group);

    /** What it had was damaged since: the segment it opened (see isDamaged of a
        segment) or a BUS's slot. A segment it never opened is not damaged. */
    bool isDamaged() const noexcept;

    /** Housekeeping's check (see failsCheck of a segment), or a BUS's slot is lost. */
    bool failsCheck() const;

    /** BUS: holds a slot that is still its own. */
    bool hasClaimedSlot() const noexcept { return ownsClaimedSlot(); }

    /** The segment's view (null when it is missing). */
    std::uint8_t* view() const noexcept { return slotBase.load(); }

private:
    bool ownsClaimedSlot() const noexcept;
    void claimSlot();
    void releaseSlot() noexcept;
    /** A BUS's new slot takes its console's group and the tone it sent last. */
    void fillClaimedSlot (std::uint64_t group);

    SharedSegment segment;
    // Read by the audio thread while housekeeping may open a segment that never opened.
    std::atomic<std::uint8_t*> slotBase { nullptr };
    // The writers run on any thread (parameter listeners) while a repair claims anew.
    std::atomic<std::uint8_t*> claimedSlot { nullptr };
    std::atomic<std::uint64_t> toneId { 0 };
    std::atomic<float> sentPreDrive { layout::Tone::neutralPreDriveDb };
    std::atomic<float> sentAliveFactor { layout::Tone::neutralAliveFactor };
    SlotReaper reaper;
};
} // namespace zarvek::console
