#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvek::pre
{
/** Layout of a console's PSU telemetry segment as the PRE reads it. */
namespace telemetry
{
inline constexpr std::uint32_t magic = 0x5A4D4C31; ///< "ZML1", big-endian letters
inline constexpr std::uint32_t version = 3;
inline constexpr std::size_t headerBytes = 64;
inline constexpr int numSlots = 128;
inline constexpr std::size_t slotBytes = 64;
inline constexpr std::size_t segmentBytes = headerBytes + numSlots * slotBytes;

inline constexpr std::size_t magicOffset = 0;
inline constexpr std::size_t versionOffset = 4;
inline constexpr std::size_t ownerOffset = 0;
inline constexpr std::size_t flagOffset = 8;
inline constexpr std::size_t levelOffset = 12;
inline constexpr std::size_t timeOffset = 16;

/** A slot older than this belongs to a PRE that stopped processing. */
inline constexpr std::uint32_t liveMilliseconds = 750;
} // namespace telemetry

/** The summed level of the other live, mix-linked PREs of the console, read
    from its telemetry segment (null, or a foreign magic or version: 0).
    ownSlot is skipped; nowMs is the system millisecond counter. Levels that
    are not finite or are negative count as 0. Plain loads: never blocks. */
float readConsoleLoad (const void* telemetrySegment, int ownSlot, std::uint32_t nowMs) noexcept;
} // namespace zarvek::pre
