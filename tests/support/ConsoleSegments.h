#pragma once

#include "console/SegmentLayouts.h"
#include "console/SharedFields.h"
#include "console/SharedSegment.h"

#include <cstdint>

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

std::uint8_t* directorySlot (std::uint8_t* directory, int index);
std::uint8_t* toneSlot (std::uint8_t* tone, int index);
std::uint8_t* compareBusSlot (std::uint8_t* compare, int index);
std::uint8_t* comparePreSlot (std::uint8_t* compare, int index);
std::uint8_t* telemetrySlot (std::uint8_t* telemetry, int index);

/** Writes a BUS compare slot the way a BUS's channel would. */
void writeCompareSlot (std::uint8_t* slot, std::uint64_t owner, std::uint64_t group, std::int32_t active, std::int32_t abState,
                       std::uint32_t heartbeat);
} // namespace zarvek::test
