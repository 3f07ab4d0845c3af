// A console segment whose object was made longer, or whose name was removed or taken by
// another object, under instances that hold it: housekeeping's check finds what the mapped
// bytes cannot show, and every instance meets the others in the one object the name leads
// to. POSIX systems only: a Windows section can be neither removed nor resized while open.

#include "console/Connection.h"
#include "console/SharedFields.h"
#include "platform/Process.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/InProcessConsole.h"
#include "support/console/IpcNamespace.h"
#include "support/console/ObjectDamage.h"
#include "support/processes/ConditionWait.h"
#include "support/processes/EndedProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::everySegmentSpec;
using zarvek::test::lastOwnerOffset;
using zarvek::test::mappingNameOf;
using zarvek::test::openSegmentOf;

constexpr std::uint64_t group = 0x6e0;

class FollowedName : public testing::Test
{
protected:
    zarvek::test::ScopedIpcNamespace space;
};

TEST_F (FollowedName, TheCheckFindsWhatTheBytesCannotShowAndRepairingMeetsTheNamesObject)
{
    const auto livingOwner = zarvek::test::ownerIdIn (zarvek::platform::sessionProcessId());
    constexpr std::uint64_t successorsOwner = 0x5acce55;
    struct Case
    {
        const char* what;
        std::function<void (const std::string& name, const L::SegmentSpec& spec, std::unique_ptr<SharedSegment>& successor)> damage;
        Mending mending;
        std::uint64_t lastOwnerAfter; ///< the slot a living owner had before, as the segment holds it after
    };
    const Case cases[] = {
        { "grown by one byte",
          [] (const std::string& name, const L::SegmentSpec& spec, auto&) { ASSERT_TRUE (zarvek::test::resizeObject (name, spec.size + 1)); },
          Mending::slotsKept, livingOwner },
        { "grown to twice",
          [] (const std::string& name, const L::SegmentSpec& spec, auto&) { ASSERT_TRUE (zarvek::test::resizeObject (name, 2 * spec.size)); },
          Mending::slotsKept, livingOwner },
        // Made anew by the first to notice: nothing in it to keep, its users claim their slots again.
        { "name removed", [] (const std::string& name, const L::SegmentSpec&, auto&) { ASSERT_TRUE (zarvek::test::removeObjectName (name)); },
          Mending::setUpAfresh, L::freeOwner },
        // A new instance opened the name first: the others meet it there.
        { "name taken by a new opener",
          [] (const std::string& name, const L::SegmentSpec& spec, auto& successor)
          {
              ASSERT_TRUE (zarvek::test::removeObjectName (name));
              successor = std::make_unique<SharedSegment> (openSegmentOf (spec, group));
              ASSERT_NE (successor->view, nullptr);
              shared::store (successor->view, lastOwnerOffset (spec), successorsOwner);
          },
          Mending::slotsKept, successorsOwner },
    };

    for (const auto* spec : everySegmentSpec)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (spec->baseName) + ", " + c.what);
            const auto name = mappingNameOf (*spec, group);
            auto segment = openSegmentOf (*spec, group);
            ASSERT_NE (segment.view, nullptr);
            auto* const view = segment.view.load();
            shared::store (view, lastOwnerOffset (*spec), livingOwner);

            std::unique_ptr<SharedSegment> successor;
            c.damage (name, *spec, successor);
            EXPECT_FALSE (isDamaged (segment, *spec)) << "the mapped bytes show nothing";
            EXPECT_TRUE (failsCheck (segment, *spec));

            EXPECT_EQ (repairSegment (segment, zarvek::test::initMutexNameFor (*spec, group), *spec), c.mending);
            EXPECT_FALSE (failsCheck (segment, *spec));
            EXPECT_EQ (segment.view.load(), view) << "at the same addresses";
            EXPECT_EQ (zarvek::test::objectSize (name), static_cast<long long> (spec->size));
            EXPECT_EQ (shared::load32 (view, L::Header::magic), spec->magic);
            EXPECT_EQ (shared::load64 (view, lastOwnerOffset (*spec)), c.lastOwnerAfter);

            const auto later = openSegmentOf (*spec, group);
            ASSERT_NE (later.view, nullptr);
            shared::store<std::uint64_t> (later.view, lastOwnerOffset (*spec), 0x1a7e);
            EXPECT_EQ (shared::load64 (view, lastOwnerOffset (*spec)), 0x1a7eu) << "a later opener meets it in the same object";
            shared::store (view, lastOwnerOffset (*spec), L::freeOwner);
        }
}

TEST_F (FollowedName, ALivingConsoleAndANewPreMeetInTheObjectsTheNamesLeadTo)
{
    struct Case
    {
        const char* what;
        std::vector<const L::SegmentSpec*> removed;
    };
    const Case cases[] = {
        { "every name removed", { everySegmentSpec.begin(), everySegmentSpec.end() } },
        { "the directory's name removed", { &L::Directory::spec } },
        { "the tone's name removed", { &L::Tone::spec } },
        { "the compare segment's name removed", { &L::Compare::spec } },
        { "the telemetry's name removed", { &L::PsuTelemetry::spec } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zarvek::test::InProcessConsole console (group);
        ASSERT_TRUE (console.bus.requestCompareState (1));
        ASSERT_TRUE (zarvek::test::waitUntil ([&] { return console.works (true); }));

        for (const auto* spec : c.removed)
            ASSERT_TRUE (zarvek::test::removeObjectName (mappingNameOf (*spec, group)));
        // A new PRE starts before anyone notices: it makes new objects under the names.
        console.addPre ("Late");
        EXPECT_FALSE (console.works (true)) << "the console is split until housekeeping runs";

        // A round can work again while one of an instance's segments is still to follow its
        // name (another instance held its opener longer than housekeeping waits): the next
        // round follows it.
        const auto followsEveryName = [&]
        {
            return ! console.bus.holdsDamagedSegment()
                && std::none_of (console.pres.begin(), console.pres.end(), [] (auto& pre) { return pre->holdsDamagedSegment(); });
        };
        const auto damaged = std::chrono::steady_clock::now();
        EXPECT_TRUE (zarvek::test::waitUntil ([&]
        {
            console.maintainAtOnce();
            return console.works (true) && followsEveryName();
        }));
        std::cout << c.what << ": one console again after "
                  << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - damaged).count() << " ms\n";
        EXPECT_TRUE (console.works (true));
        EXPECT_TRUE (followsEveryName());
    }
}

TEST_F (FollowedName, HousekeepingSetsEveryObjectMadeLongerBackToItsSizeWhileTheConsoleGoesOn)
{
    struct Growth
    {
        const char* what;
        std::size_t (*grown) (std::size_t size);
    };
    for (const auto& growth : { Growth { "grown by one byte", [] (std::size_t size) { return size + 1; } },
                                Growth { "grown to twice", [] (std::size_t size) { return 2 * size; } } })
    {
        SCOPED_TRACE (growth.what);
        zarvek::test::InProcessConsole console (group);
        ASSERT_TRUE (zarvek::test::waitUntil ([&] { return console.works (false); }));

        for (const auto* spec : everySegmentSpec)
            ASSERT_TRUE (zarvek::test::resizeObject (mappingNameOf (*spec, group), growth.grown (spec->size)));
        EXPECT_TRUE (console.works (false)) << "the console goes on";
        EXPECT_TRUE (console.bus.holdsDamagedSegment());

        EXPECT_TRUE (zarvek::test::waitUntil ([&]
        {
            console.maintainAtOnce();
            return ! console.bus.holdsDamagedSegment() && ! console.pres.front()->holdsDamagedSegment();
        }));
        for (const auto* spec : everySegmentSpec)
            EXPECT_EQ (zarvek::test::objectSize (mappingNameOf (*spec, group)), static_cast<long long> (spec->size)) << spec->baseName;
        EXPECT_TRUE (console.works (false));
    }
}
} // namespace
