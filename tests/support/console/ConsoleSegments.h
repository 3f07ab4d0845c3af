#pragma once

#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"
#include "console/SharedSegment.h"

#include <array>
#include <cstdint>
#include <string>

namespace zarvek::test
{
/** The global console segments, opened by the test itself to look at and poke
    the bytes the way another process would. */
struct ConsoleSegments
{
    ConsoleSegments();

    console::SharedSegment directory, disconnect, retirement, modelLink, tone, compare;
};

/** The PSU telemetry segment of a group, opened by the test. */
console::SharedSegment openTelemetryOf (std::uint64_t group);

/** The layouts of the seven console segments, in the order of the segment table. */
inline constexpr std::array<const console::layout::SegmentSpec*, 7> everySegmentSpec {
    &console::layout::Directory::spec, &console::layout::Disconnect::spec, &console::layout::Retirement::spec,
    &console::layout::ModelLink::spec, &console::layout::Tone::spec,       &console::layout::Compare::spec,
    &console::layout::PsuTelemetry::spec
};

/** The name a segment is mapped under, that of the group's segment for PSU telemetry. */
std::string mappingNameOf (const console::layout::SegmentSpec& spec, std::uint64_t group);

/** The name of a segment's initialisation mutex, that of the group's segment for PSU telemetry. */
std::string initMutexNameFor (const console::layout::SegmentSpec& spec, std::uint64_t group);

/** Opens a segment as its users do, the group's for PSU telemetry. */
console::SharedSegment openSegmentOf (const console::layout::SegmentSpec& spec, std::uint64_t group);

/** Where the last slot's owner word lies (the retirement list's last id), away from the header. */
std::size_t lastOwnerOffset (const console::layout::SegmentSpec& spec);

std::uint8_t* directorySlot (std::uint8_t* directory, int index);
std::uint8_t* toneSlot (std::uint8_t* tone, int index);
std::uint8_t* compareBusSlot (std::uint8_t* compare, int index);
std::uint8_t* comparePreSlot (std::uint8_t* compare, int index);
std::uint8_t* telemetrySlot (std::uint8_t* telemetry, int index);

/** Writes a BUS compare slot the way a BUS's channel would. */
void writeCompareSlot (std::uint8_t* slot, std::uint64_t owner, std::uint64_t group, std::int32_t active, std::int32_t abState,
                       std::uint32_t heartbeat);
} // namespace zarvek::test
