// A console segment's name held by something else before any instance starts (on POSIX
// systems an object others may read, a pipe, a link, a folder, another user's object): the
// instances go on without that segment, never waiting on what holds the name, and their
// housekeeping opens it once the name is free again, so that the console works without
// reopening anything.

#include "console/Connection.h"
#include "console/InstanceIds.h"
#include "support/ConditionWait.h"
#include "support/ConsoleSegments.h"
#include "support/InProcessConsole.h"
#include "support/IpcNamespace.h"
#include "support/SquattedName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;

struct Squatted
{
    const char* what;
    const L::SegmentSpec* spec;
    zarvek::test::Squatter squatter;
};

void PrintTo (const Squatted& s, std::ostream* os) { *os << s.what << " by " << nameOf (s.squatter); }

constexpr std::uint64_t group = 0x5a17;

class SquattedName : public testing::TestWithParam<Squatted>
{
protected:
    zarvek::test::ScopedIpcNamespace space;
};

TEST_P (SquattedName, TheConsoleWorksSoonAfterTheNameIsFreeAgain)
{
    const auto& spec = *GetParam().spec;
    zarvek::test::SquattedName squatter (zarvek::test::mappingNameOf (spec, group), GetParam().squatter);
    ASSERT_TRUE (squatter.isHeld());

    zarvek::test::InProcessConsole console (group);
    for (int round = 0; round < 2; ++round)
        console.maintain();
    EXPECT_FALSE (console.works()) << "nothing stands in for the segment whose name is held";

    squatter.release();
    const auto released = std::chrono::steady_clock::now();
    // As the processors' timers call housekeeping, about once a second.
    EXPECT_TRUE (zarvek::test::waitUntil ([&]
    {
        console.maintain();
        return console.works();
    }));
    std::cout << "works " << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - released).count()
              << " ms after the name was freed\n";
    EXPECT_FALSE (console.bus.holdsDamagedSegment());
    EXPECT_FALSE (console.pres.front()->holdsDamagedSegment());
}

std::vector<Squatted> squattedNames()
{
    const std::pair<const char*, const L::SegmentSpec*> segments[] = {
        { "directory", &L::Directory::spec }, { "disconnect", &L::Disconnect::spec }, { "retirement", &L::Retirement::spec },
        { "modelLink", &L::ModelLink::spec }, { "tone", &L::Tone::spec },             { "compare", &L::Compare::spec },
        { "telemetry", &L::PsuTelemetry::spec },
    };
    std::vector<Squatted> cases;
    for (const auto squatter : zarvek::test::squattersOfThisSystem())
        for (const auto& [what, spec] : segments)
            cases.push_back ({ what, spec, squatter });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EverySegment, SquattedName, testing::ValuesIn (squattedNames()),
                          [] (const auto& info) { return std::string (info.param.what) + "By" + nameOf (info.param.squatter); });
} // namespace
