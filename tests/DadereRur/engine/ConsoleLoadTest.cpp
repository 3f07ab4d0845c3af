/*
 * Checks which slots of a shared telemetry segment readConsoleLoad adds up and when it gives up
 * and returns 0. Segment builds a valid header over zeroed slots, publish fills single slots, and
 * the tests pass the raw bytes with the caller's own slot index and a current time. An own slot of
 * -1 excludes none.
 */
#include "plugins/DadereRur/engine/ConsoleLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace zarvek::pre;

constexpr std::uint32_t now = 100000;

/** A telemetry segment in plain memory, written the way the PREs publish. */
struct Segment
{
    Segment()
    {
        write (0, telemetry::magicOffset, telemetry::magic);
        write (0, telemetry::versionOffset, telemetry::version);
    }

    template <typename T>
    void write (std::size_t base, std::size_t offset, T value)
    {
        // Copied byte by byte because an offset into the byte vector need not be aligned for T.
        std::memcpy (bytes.data() + base + offset, &value, sizeof (T));
    }

    void publish (int slot, std::uint64_t owner, std::uint32_t flag, float level, std::uint32_t time)
    {
        const auto base = telemetry::headerBytes + static_cast<std::size_t> (slot) * telemetry::slotBytes;
        write (base, telemetry::ownerOffset, owner);
        write (base, telemetry::flagOffset, flag);
        write (base, telemetry::levelOffset, level);
        write (base, telemetry::timeOffset, time);
    }

    std::vector<unsigned char> bytes = std::vector<unsigned char> (telemetry::segmentBytes, 0);
};

TEST (ConsoleLoad, SumsTheOtherLiveLinkedPres)
{
    Segment segment;
    segment.publish (3, 11, 1, 0.5f, now - 10);
    // Age 750 still counts while 751 below does not, so the expected load is 0.5 + 0.7 = 1.2.
    segment.publish (90, 12, 1, 0.7f, now - 750);
    segment.publish (7, 13, 1, 0.9f, now); // our own slot
    segment.publish (8, 14, 1, 0.4f, now - 751); // heartbeat too old
    segment.publish (9, 15, 0, 0.4f, now); // mix link off
    segment.publish (10, 0, 1, 0.4f, now); // free slot
    // A NaN level would turn the whole sum into NaN, and a negative one would lower it, so both
    // must add nothing.
    segment.publish (11, 16, 1, std::numeric_limits<float>::quiet_NaN(), now);
    segment.publish (12, 17, 1, -0.3f, now);

    EXPECT_FLOAT_EQ (readConsoleLoad (segment.bytes.data(), 7, now), 1.2f);
}

TEST (ConsoleLoad, HeartbeatsAreComparedAcrossTheCounterWrap)
{
    Segment segment;
    // Unsigned subtraction gives an age of 0x110, or 272, although the stamp is the larger number.
    segment.publish (0, 11, 1, 0.5f, 0xFFFFFF00u);
    EXPECT_FLOAT_EQ (readConsoleLoad (segment.bytes.data(), -1, 0x00000010u), 0.5f);
}

TEST (ConsoleLoad, MissingOrForeignSegmentGivesNoLoad)
{
    Segment wrongMagic, wrongVersion;
    // One header field is spoiled per segment, so each check has to reject on its own.
    wrongMagic.write (0, telemetry::magicOffset, std::uint32_t { 0x314C4D5A });
    wrongVersion.write (0, telemetry::versionOffset, std::uint32_t { 2 });
    for (auto* segment : { &wrongMagic, &wrongVersion })
    {
        segment->publish (0, 11, 1, 0.5f, now);
        EXPECT_EQ (readConsoleLoad (segment->bytes.data(), -1, now), 0.0f);
    }
    EXPECT_EQ (readConsoleLoad (nullptr, -1, now), 0.0f);
}
} // namespace
