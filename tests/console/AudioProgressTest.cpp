#include "console/AudioProgress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using namespace zarvek::console;

/** The audio thread's two reported values, with a block boundary that happens
    right after the first of them is read, whichever that is. */
struct AudioThreadBetweenReads
{
    bool active;
    std::uint64_t serial;
    bool afterFirstRead_active;
    std::uint64_t afterFirstRead_serial;
    bool firstReadDone = false;

    template <typename T>
    T read (const T& field)
    {
        const T value = field;
        if (! firstReadDone)
        {
            firstReadDone = true;
            active = afterFirstRead_active;
            serial = afterFirstRead_serial;
        }
        return value;
    }
};

struct FlagView
{
    AudioThreadBetweenReads& audio;
    bool load() const { return audio.read (audio.active); }
};

struct SerialView
{
    AudioThreadBetweenReads& audio;
    std::uint64_t load() const { return audio.read (audio.serial); }
};

AudioProgress readWhile (AudioThreadBetweenReads audio)
{
    return readAudioProgress (FlagView { audio }, SerialView { audio });
}

TEST (AudioProgress, ABlockEndingBetweenTheReadsKeepsTheMembershipItUsed)
{
    // The block adopted membership 1 (the previous block reported 0); membership 2
    // is published. The block ends between the reads: the next block touches 1.
    const auto progress = readWhile ({ true, 0, false, 1 });
    EXPECT_FALSE (isOutOfAudioReach (1, progress));
}

TEST (AudioProgress, ABlockStartingBetweenTheReadsKeepsTheMembershipItReleases)
{
    // Idle after a block with membership 1; the next block starts between the reads
    // and touches 1 as it adopts the published 2.
    const auto progress = readWhile ({ false, 1, true, 1 });
    EXPECT_FALSE (isOutOfAudioReach (1, progress));
}

TEST (AudioProgress, MembershipsOutOfReachAreThoseNoBlockCanTouch)
{
    struct Case
    {
        bool active;
        std::uint64_t usedSerial, serial;
        bool outOfReach;
    };
    const Case cases[] = {
        { true, 5, 4, true },   // older than the last block's
        { true, 5, 5, false },  // the running block may have adopted it
        { true, 5, 6, false },  // the running block may have adopted it
        { false, 5, 4, true },
        { false, 5, 5, false }, // the next block releases it
        { false, 5, 6, true },  // never adopted, not published any more
    };

    for (const auto& c : cases)
        EXPECT_EQ (isOutOfAudioReach (c.serial, { c.active, c.usedSerial }), c.outOfReach)
            << "active " << c.active << ", used " << c.usedSerial << ", serial " << c.serial;
}
} // namespace
