#pragma once

#include "console/SegmentLayouts.h"
#include "platform/SharedMemory.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zarvek::console
{
/** One opened console segment: the mapped view (null when the segment is
    unusable) and the mapping behind it. Held by one owner; not copied. */
struct SharedSegment
{
    SharedSegment() = default;
    ~SharedSegment() { close(); }

    SharedSegment (SharedSegment&& other) noexcept;
    SharedSegment& operator= (SharedSegment&& other) noexcept;
    SharedSegment (const SharedSegment&) = delete;
    SharedSegment& operator= (const SharedSegment&) = delete;

    /** Unmaps and closes; safe to call more than once. */
    void close() noexcept;

    /** Read on any thread: housekeeping may open a segment that never opened while other
        threads use the instance's other segments. */
    std::atomic<std::uint8_t*> view { nullptr };
    platform::SharedMemory mapping;

    /** This opener found the segment new and wrote its header. */
    bool initialisedHere = false;
};

/** How long opening waits for another process that opens, sets up or closes the same
    segment (the object, then its initialisation mutex). A constructor's opening waits 50 ms, which bounds a stuck
    opener elsewhere; housekeeping, which an editor runs on every tick of its message
    thread, a few milliseconds, and tries again at its next round. */
enum class SegmentWait
{
    opening,
    housekeeping
};

/** Open, still shared (no other process cut it short under the mapping) and still
    headed by this build's magic and version: a segment that fails this was damaged
    after it was opened. Reads the header, which a cut mapping turns into zeros. */
bool isIntact (const SharedSegment& segment, const layout::SegmentSpec& spec) noexcept;

/** It was opened, and is no longer intact. A segment that never opened was not damaged:
    its feature stays off until housekeeping opens it. Reads only what is mapped: damage
    under the name (see failsCheck) goes unseen. */
bool isDamaged (const SharedSegment& segment, const layout::SegmentSpec& spec) noexcept;

/** Housekeeping's check of a segment it holds, made at most once a second as it looks
    the name up (system calls): true when the segment is damaged (see isDamaged), or its
    name no longer leads to the object it maps (removed, or taken by another object) or
    that object is no longer the layout's size. A segment that never opened passes. */
bool failsCheck (const SharedSegment& segment, const layout::SegmentSpec& spec);

/** A mapping of the segment that another process cut short is attached to it again, at
    the same addresses, the segment grown back to its size or made anew; true when the
    segment is open and attached afterwards. Waits as housekeeping does. */
bool reattachSegment (SharedSegment& segment);

/** The segment is attached, at the same addresses, to what its name leads to now where
    that is not the object it maps at the layout's size: the same object set back to its
    size, another that took the name, or one made anew when the name is free, so that
    every instance meets the others in the one object the name leads to. True when the
    segment is open and attached to it afterwards. Waits as housekeeping does. */
bool attachToName (SharedSegment& segment);

/** What mending a segment came to. */
enum class Mending
{
    failed,       ///< still damaged: tried again at the next round
    slotsKept,    ///< whole, its slots as the object holds them (intact, or only its header written again)
    setUpAfresh   ///< every slot and the header as at first creation
};

/** A header that is not this build's (under this name it is damage, never another
    layout) is written again, magic, version and reserved bytes, when a slot in the
    segment names a living owner, whose slots stay as they are; without one, the segment
    is set up afresh as at first creation. Judged under the initialisation mutex. A
    segment that never opened stays closed. */
Mending mendHeader (SharedSegment& segment, const std::string& initMutexName, const layout::SegmentSpec& spec);

/** Housekeeping's mending of a segment held open: attached to what its name leads to
    (see attachToName), then its header mended (see mendHeader). */
Mending repairSegment (SharedSegment& segment, const std::string& initMutexName, const layout::SegmentSpec& spec);

/** "-g" and the group in lower-case hexadecimal without leading zeros; empty for group 0. */
std::string groupNameSuffix (std::uint64_t group);

/** The name a segment is mapped under: base name, magic, version and size, so
    that another layout never maps the same memory. */
std::string mappingName (const std::string& baseName, const layout::SegmentSpec& spec);

SharedSegment openDirectorySegment (const std::string& baseName, const std::string& initMutexName,
                             SegmentWait wait = SegmentWait::opening);
SharedSegment openDisconnectSegment (const std::string& baseName, const std::string& initMutexName,
                             SegmentWait wait = SegmentWait::opening);
SharedSegment openRetirementSegment (const std::string& baseName, const std::string& initMutexName,
                             SegmentWait wait = SegmentWait::opening);
SharedSegment openModelLinkSegment (const std::string& baseName, const std::string& initMutexName,
                             SegmentWait wait = SegmentWait::opening);
SharedSegment openToneSegmentView (const std::string& baseName, const std::string& initMutexName,
                             SegmentWait wait = SegmentWait::opening);
SharedSegment openCompareSegment (const std::string& baseName, const std::string& initMutexName,
                             SegmentWait wait = SegmentWait::opening);

/** Opens nothing (no system call at all) when open is false, as for group 0. */
SharedSegment openPsuTelemetrySegment (const std::string& baseName, const std::string& initMutexName, bool open,
                                       SegmentWait wait = SegmentWait::opening);

/** The segment names of this build, with the group suffix for PSU telemetry. */
template <typename Layout>
std::string baseNameOf (std::uint64_t group = 0) { return Layout::spec.baseName + groupNameSuffix (group); }

template <typename Layout>
std::string initMutexNameOf (std::uint64_t group = 0) { return Layout::spec.initMutexName + groupNameSuffix (group); }
} // namespace zarvek::console
