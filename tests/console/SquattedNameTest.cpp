// A console segment's name held by something else before any instance starts: the
// instances go on without that segment, and their housekeeping opens it once the name is
// free again, so that the console works without reopening anything.

#include "console/Connection.h"
#include "console/InstanceIds.h"
#include "support/processes/ConditionWait.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"
#include "support/console/SquattedName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;

struct Squatted
{
    const char* what;
    const L::SegmentSpec* spec;
};

void PrintTo (const Squatted& s, std::ostream* os) { *os << s.what; }

constexpr std::uint64_t group = 0x5a17;
constexpr float preDriveDb = 6.0f;

class SquattedName : public testing::TestWithParam<Squatted>
{
protected:
    /** Everything the segments carry works between the BUS and the PRE: the BUS lists the
        PRE with its disconnect and model-link entries, both memberships are ready with the
        PRE's telemetry slot, the PRE counts the one BUS, and it hears the BUS's tone. */
    static bool works (Connection& bus, Connection& pre)
    {
        const auto entries = bus.listPreEntries();
        const bool listed = std::any_of (entries.begin(), entries.end(), [&] (const PreEntry& e)
                                         { return e.instanceId == pre.getInstanceId() && e.acceptsDisconnect && e.hasModelLink; });
        auto* preMembership = pre.currentMembership.load();
        return listed && pre.retirementView() != nullptr && bus.retirementView() != nullptr && bus.currentMembership.load()->ready
            && preMembership->ready && preMembership->telemetry.holdsSlot() && pre.readCompareState().busCount == 1
            && pre.getToneChannel().readTone (group).preDriveDb == preDriveDb;
    }

    zarvek::test::ScopedIpcNamespace space;
};

TEST_P (SquattedName, TheConsoleWorksSoonAfterTheNameIsFreeAgain)
{
    const auto& spec = *GetParam().spec;
    zarvek::test::SquattedName squatter (zarvek::test::mappingNameOf (spec, group));
    ASSERT_TRUE (squatter.isHeld());

    Connection bus (Role::bus), pre (Role::pre);
    bus.switchConsole (group);
    bus.getToneChannel().writePreDrive (preDriveDb);
    pre.switchConsole (group);
    pre.setStripName ("Keys");
    for (int round = 0; round < 2; ++round)
    {
        bus.maintain();
        pre.maintain();
    }
    EXPECT_FALSE (works (bus, pre)) << "nothing stands in for the segment whose name is held";

    squatter.release();
    const auto released = std::chrono::steady_clock::now();
    // As the processors' timers call housekeeping, about once a second.
    EXPECT_TRUE (zarvek::test::waitUntil ([&]
    {
        bus.maintain();
        pre.maintain();
        return works (bus, pre);
    }));
    std::cout << "works " << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - released).count()
              << " ms after the name was freed\n";
    EXPECT_FALSE (bus.holdsDamagedSegment());
    EXPECT_FALSE (pre.holdsDamagedSegment());
}

INSTANTIATE_TEST_SUITE_P (EverySegment, SquattedName,
                          testing::Values (Squatted { "directory", &L::Directory::spec }, Squatted { "disconnect", &L::Disconnect::spec },
                                           Squatted { "retirement", &L::Retirement::spec }, Squatted { "modelLink", &L::ModelLink::spec },
                                           Squatted { "tone", &L::Tone::spec }, Squatted { "compare", &L::Compare::spec },
                                           Squatted { "telemetry", &L::PsuTelemetry::spec }),
                          [] (const auto& info) { return std::string (info.param.what); });
} // namespace
