// A BUS, a PRE in its console and a PRE in none that start on a nearly full shared memory (a
// memory file system with 0 to 128 KB left, in a child process of its own each): they play
// without their console, say so, and never raise a signal; once there is room their
// housekeeping opens what did not open, the console works, and the PRE in none finds it to
// join. POSIX systems only: Windows puts sections in its paging file.

#include "support/ConditionWait.h"
#include "support/InProcessConsole.h"
#include "support/IpcNamespace.h"
#include "support/NearlyFullSharedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
constexpr std::uint64_t group = 0xf011;
// Larger than the console's objects and the lock file together, so that the filler decides what is free.
constexpr std::size_t folderCapacity = 512 * 1024;
constexpr std::size_t largestFreeChecked = 128 * 1024;
constexpr std::size_t freeStep = 4 * 1024;

class FullSharedMemory : public testing::TestWithParam<std::size_t>
{
protected:
    zarvek::test::ScopedIpcNamespace space;
};

TEST_P (FullSharedMemory, TheConsoleWaitsForRoomWithoutASignalAndWorksOnceThereIsSome)
{
    const auto outcome = zarvek::test::checkInNearlyFullSharedMemory (folderCapacity, GetParam(), []() -> std::string
    {
        zarvek::test::InProcessConsole console (group);
        zarvek::console::Connection loose (zarvek::console::Role::pre);
        const auto findsTheConsole = [&]
        {
            const auto consoles = loose.listConsoles();
            return loose.isLinkOpen() && std::any_of (consoles.begin(), consoles.end(), [] (const auto& c) { return c.group == group; });
        };

        // Blocks and housekeeping go on over whatever opened; what did not says so.
        for (int round = 0; round < 3; ++round)
        {
            console.maintain();
            loose.maintain();
            const bool works = console.works();
            if (! works && console.bus.isLinkOpen() && console.bus.isConsoleAvailable() && console.pres.front()->isLinkOpen()
                && console.pres.front()->isConsoleAvailable())
                return "every part of the console says it is there, and it does not work";
        }

        if (! zarvek::test::makeRoomInSharedMemory())
            return "no room made";
        const bool works = zarvek::test::waitUntil ([&]
        {
            console.maintain();
            loose.maintain();
            return console.works() && findsTheConsole();
        });
        if (works)
            return "";
        return console.works() ? "the PRE in no console never found it once there was room" : "the console never worked once there was room";
    });

    if (! outcome.ran)
        GTEST_SKIP() << "this system makes no shared-memory folder of a process's own here";
    EXPECT_EQ (outcome.signal, 0) << "ended by a signal";
    EXPECT_EQ (outcome.failure, "");
}

std::vector<std::size_t> freeSizes()
{
    std::vector<std::size_t> sizes;
    for (std::size_t free = 0; free <= largestFreeChecked; free += freeStep)
        sizes.push_back (free);
    return sizes;
}

INSTANTIATE_TEST_SUITE_P (Free, FullSharedMemory, testing::ValuesIn (freeSizes()),
                          [] (const auto& info) { return std::to_string (info.param / 1024) + "KB"; });
} // namespace
