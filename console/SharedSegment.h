#pragma once

#include "console/SegmentLayouts.h"
#include "platform/SharedMemory.h"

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

    std::uint8_t* view = nullptr;
    platform::SharedMemory mapping;

    /** This opener found the segment new and wrote its header. */
    bool initialisedHere = false;
};

/** Open, still shared (no other process cut it short under the mapping) and still
    headed by this build's magic and version: a segment that fails this was damaged
    after it was opened. Reads the header, which a cut mapping turns into zeros. */
bool isIntact (const SharedSegment& segment, const layout::SegmentSpec& spec) noexcept;

/** A segment held open since before it was damaged (see isIntact) is set up afresh in
    place, as at first creation, once no slot in it names a living owner; true when it
    carries this build's layout afterwards. One cut short under the mapping cannot be
    mended in place. */
bool repairInPlace (SharedSegment& segment, const std::string& initMutexName, const layout::SegmentSpec& spec);

/** "-g" and the group in lower-case hexadecimal without leading zeros; empty for group 0. */
std::string groupNameSuffix (std::uint64_t group);

/** The name a segment is mapped under: base name, magic, version and size, so
    that another layout never maps the same memory. */
std::string mappingName (const std::string& baseName, const layout::SegmentSpec& spec);

SharedSegment openDirectorySegment (const std::string& baseName, const std::string& initMutexName);
SharedSegment openDisconnectSegment (const std::string& baseName, const std::string& initMutexName);
SharedSegment openRetirementSegment (const std::string& baseName, const std::string& initMutexName);
SharedSegment openModelLinkSegment (const std::string& baseName, const std::string& initMutexName);
SharedSegment openToneSegmentView (const std::string& baseName, const std::string& initMutexName);
SharedSegment openCompareSegment (const std::string& baseName, const std::string& initMutexName);

/** Opens nothing (no system call at all) when open is false, as for group 0. */
SharedSegment openPsuTelemetrySegment (const std::string& baseName, const std::string& initMutexName, bool open);

/** The segment names of this build, with the group suffix for PSU telemetry. */
template <typename Layout>
std::string baseNameOf (std::uint64_t group = 0) { return Layout::spec.baseName + groupNameSuffix (group); }

template <typename Layout>
std::string initMutexNameOf (std::uint64_t group = 0) { return Layout::spec.initMutexName + groupNameSuffix (group); }
} // namespace zarvek::console
