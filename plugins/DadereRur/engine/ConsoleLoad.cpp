/*
 * Sums the levels of the other live slots in a telemetry segment once its magic and version match.
 * The caller provides at least segmentBytes of readable memory, as no length is checked here.
 */
#include "ConsoleLoad.h"

#include <cmath>
#include <cstring>

namespace zarvek::pre
{
namespace
{
template <typename T>
T readField (const unsigned char* base, std::size_t offset) noexcept
{
    T value;
    // Copying the bytes avoids the alignment and aliasing rules a pointer cast would have to meet.
    std::memcpy (&value, base + offset, sizeof (T));
    return value;
}
} // namespace

float readConsoleLoad (const void* telemetrySegment, int ownSlot, std::uint32_t nowMs) noexcept
{
    if (telemetrySegment == nullptr)
        return 0.0f;

    const auto* segment = static_cast<const unsigned char*> (telemetrySegment);
    if (readField<std::uint32_t> (segment, telemetry::magicOffset) != telemetry::magic
        || readField<std::uint32_t> (segment, telemetry::versionOffset) != telemetry::version)
        return 0.0f;

    float sum = 0.0f;
    for (int slot = 0; slot < telemetry::numSlots; ++slot)
    {
        // An ownSlot outside the slot range matches nothing, so every slot is considered.
        if (slot == ownSlot)
            continue;

        const auto* entry = segment + telemetry::headerBytes + static_cast<std::size_t> (slot) * telemetry::slotBytes;
        // The unsigned difference survives a counter wrap: a stamp of 0xFFFFFF00 read at 100 gives
        // an age of 356 ms, still live.
        const bool live = readField<std::uint32_t> (entry, telemetry::flagOffset) != 0
                       && static_cast<std::uint32_t> (nowMs - readField<std::uint32_t> (entry, telemetry::timeOffset)) <= telemetry::liveMilliseconds
                       && readField<std::uint64_t> (entry, telemetry::ownerOffset) != 0;
        if (! live)
            continue;

        const float level = readField<float> (entry, telemetry::levelOffset);
        if (std::isfinite (level) && level > 0.0f)
            sum += level;
    }
    return sum;
}
} // namespace zarvek::pre
