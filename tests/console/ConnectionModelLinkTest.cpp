/*
 * Checks how a model choice and a protection request travel between a BUS and PREs through their
 * entries in the shared model-link segment. A PRE sets its index and shares the choice, which
 * leaves a request pending for others; the receiver acts on it in its next poll, which also clears
 * it. The tests look at both ends: the update that the poll returns, and the entry itself, read
 * through a separate view of the segment. A choice travels while one BUS of the console has MODEL
 * LINK on, so the fixture sets that up first.
 */
#include "console/Connection.h"
#include "console/DirectoryEntries.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"

#include <gtest/gtest.h>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;

constexpr std::uint64_t group = 0x4D4C;

/** A BUS with MODEL LINK and three PREs of its console, all in this process. */
class ConnectionModelLink : public testing::Test
{
protected:
    // The BUS joins before it switches MODEL LINK on, since changing consoles turns the link off
    // again. A fatal failure here keeps the test body from running on a half-built console.
    void SetUp() override
    {
        ASSERT_TRUE (bus.switchConsole (group));
        for (auto* pre : { &first, &second, &held })
            ASSERT_TRUE (pre->switchConsole (group));
        held.setModelProtection (true);

        bool applied = false;
        bus.setModelLinkEnabled (true, applied);
        ASSERT_TRUE (applied);
    }

    // Finds the slot by the owner's instance id, so it still works after a connection has changed
    // consoles. Without a match it fails the test and returns slot 0, which merely gives the
    // caller something valid to hold.
    ModelLinkEntry entryOf (const Connection& c)
    {
        for (int i = 0; i < L::ModelLink::slotCount; ++i)
            if (ModelLinkEntry entry (raw.modelLink.view, i); entry.owner() == c.getInstanceId())
                return entry;
        ADD_FAILURE() << "no model-link entry";
        return ModelLinkEntry (raw.modelLink.view, 0);
    }

    zarvek::test::ScopedIpcNamespace space;
    zarvek::test::ConsoleSegments raw;
    Connection bus { Role::bus }, first { Role::pre }, second { Role::pre }, held { Role::pre };
};

TEST_F (ConnectionModelLink, AModelChoiceReachesTheUnprotectedPresOfTheConsole)
{
    first.setModelIndex (3);
    first.shareModelChoice();

    const auto update = second.pollModelLink();
    EXPECT_EQ (update.requestedModel, 3);
    EXPECT_FALSE (update.holdChanged);
    EXPECT_EQ (second.modelIndex.load(), 3);
    EXPECT_EQ (entryOf (second).modelIndex(), 3);

    EXPECT_EQ (held.pollModelLink().requestedModel, -1) << "a protected PRE keeps its model";
    EXPECT_EQ (first.pollModelLink().requestedModel, -1) << "the chooser asks nobody but the others";
}

TEST_F (ConnectionModelLink, AProtectedPresChoiceChangesOnlyItself)
{
    held.setModelIndex (5);
    held.shareModelChoice();
    EXPECT_EQ (second.pollModelLink().requestedModel, -1);
    EXPECT_EQ (entryOf (held).modelIndex(), 5);
}

TEST_F (ConnectionModelLink, AProtectionRequestWinsOverAModelRequestInTheSamePoll)
{
    first.setModelIndex (2);
    first.shareModelChoice();
    ASSERT_TRUE (bus.requestModelProtection (group, second.getInstanceId(), true));
    // Written straight into the entry, so that both requests are certainly pending when the poll
    // starts, whatever the protection request did to the model request before it.
    entryOf (second).setPendingModel (2); // arrived with it

    const auto update = second.pollModelLink();
    EXPECT_TRUE (update.holdChanged);
    EXPECT_EQ (update.requestedModel, -1);
    EXPECT_TRUE (second.modelHold.load());
    EXPECT_EQ (entryOf (second).pendingModel(), -1);
    EXPECT_EQ (entryOf (second).pendingProtection(), -1);
}

TEST_F (ConnectionModelLink, RequestsFromSharedMemoryAreCheckedBeforeUse)
{
    struct Case
    {
        std::int32_t pendingModel, pendingProtection;
        std::int32_t expectedModel;
        bool expectedHoldChange;
    };
    // The rows share one PRE, so its state carries over. The last row turns its protection on; a
    // model request added after it would meet a protected PRE.
    const Case cases[] = {
        { 9, -1, -1, false },  // no such model
        { -7, -1, -1, false },
        { 4, 3, 4, false },    // 3 is no protection request: the model request stands
        { -1, 1, -1, true },
    };

    for (const auto& c : cases)
    {
        auto entry = entryOf (second);
        entry.setSource (bus.getInstanceId(), group);
        entry.setPendingModel (c.pendingModel);
        entry.setPendingProtection (c.pendingProtection);

        const auto update = second.pollModelLink();
        EXPECT_EQ (update.requestedModel, c.expectedModel) << c.pendingModel << "/" << c.pendingProtection;
        EXPECT_EQ (update.holdChanged, c.expectedHoldChange) << c.pendingModel << "/" << c.pendingProtection;
        EXPECT_EQ (entry.pendingModel(), -1);
    }
}

TEST_F (ConnectionModelLink, WithoutASoleModelLinkBusNoChoiceIsShared)
{
    bool applied = false;
    bus.setModelLinkEnabled (true, applied);
    EXPECT_TRUE (applied) << "already on: still applied";

    Connection rival (Role::bus);
    ASSERT_TRUE (rival.switchConsole (group));
    // Reset because the earlier call left it true; the check below then holds whether a refused
    // call writes false or leaves the flag alone.
    applied = false;
    rival.setModelLinkEnabled (true, applied);
    EXPECT_FALSE (applied);

    first.setModelIndex (6);
    first.shareModelChoice();
    // With two BUSes in the console, the first one's link no longer counts, although it was
    // switched on before the rival came.
    EXPECT_EQ (second.pollModelLink().requestedModel, -1);
}

TEST_F (ConnectionModelLink, ABusMovingToAnotherConsoleStartsWithModelLinkOff)
{
    ASSERT_TRUE (bus.modelLinkEnabled.load());
    bus.switchConsole (group + 1);
    EXPECT_FALSE (bus.modelLinkEnabled.load());
    EXPECT_FALSE (entryOf (bus).modelLinkEnabled());

    bus.restoreModelLinkEnabled (true);
    EXPECT_TRUE (entryOf (bus).modelLinkEnabled());
}
} // namespace
