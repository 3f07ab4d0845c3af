/*
 * Plays a BUS and a PRE against each other inside one process and checks what the PRE's timer
 * makes of the requests left for it. The BUS side posts a request through its connection; nothing
 * changes in the PRE until its timer callback runs, which the tests call by hand. Each effect is
 * then read in up to three places: the connection, the parameters and the state the host would
 * save. The listener counts how often the host was told that there is something new to save.
 */
#include "console/Connection.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "support/audio/HostListener.h"
#include "support/audio/StateBlocks.h"
#include "support/console/IpcNamespace.h"
#include "support/editor/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::console::Connection;
using zarvek::console::Role;

// The saved state writes the group as lower-case hexadecimal text, so this one appears there as
// "b05".
constexpr std::uint64_t console = 0xB05;
constexpr int ticksBetweenRequests = 6;

using zarvek::test::HostListener;

/** A BUS that owns a console, and a PRE of the same session in no console yet. */
class ProcessorConsoleGlue : public testing::Test
{
protected:
    // The BUS claims the console first. The PRE stays in group 0, so each test decides whether it
    // joins by request or directly.
    void SetUp() override
    {
        ASSERT_TRUE (bus.switchConsole (console));
        pre.addListener (&host);
    }

    // The listener is declared after the PRE and so is destroyed before it; it has to be removed
    // while both still exist.
    void TearDown() override { pre.removeListener (&host); }

    float plain (zarvek::DadereRurAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    // Calling the callback directly makes the tick count exact, with no message loop or waiting
    // involved.
    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            pre.timerCallback();
    }

    // Declared first, so it is set up before the connections below it and outlives them.
    zarvek::test::ScopedIpcNamespace space;
    Connection bus { Role::bus };
    zarvek::DadereRurAudioProcessor pre;
    HostListener host;
};

TEST_F (ProcessorConsoleGlue, AConnectRequestJoinsTheConsoleWithMixLinkOn)
{
    ASSERT_EQ (bus.requestConnections (console, { pre.connection.getInstanceId() }), 1);
    // The very first tick of a new PRE already serves requests, so one is enough here.
    ticks (1);

    EXPECT_EQ (pre.connection.currentGroup(), console);
    EXPECT_EQ (plain (pre, "mixlink"), 1.0f);
    EXPECT_TRUE (pre.isMixLinkActive());
    EXPECT_EQ (host.stateNotifications, 1);
    EXPECT_EQ (zarvek::test::stateXml (zarvek::test::saveState (pre))->getStringAttribute ("consoleGroup"), "b05");
}

TEST_F (ProcessorConsoleGlue, RequestsAreServedEverySixthTick)
{
    // This tick uses up the first serving, before there is a request. The next five must pass the
    // request by, and the sixth serves it, which makes it the seventh tick overall.
    ticks (1);
    ASSERT_EQ (bus.requestConnections (console, { pre.connection.getInstanceId() }), 1);

    ticks (ticksBetweenRequests - 1);
    EXPECT_EQ (pre.connection.currentGroup(), 0u);
    ticks (1);
    EXPECT_EQ (pre.connection.currentGroup(), console);
}

TEST_F (ProcessorConsoleGlue, AConsoleThatTwoBusesClaimIsNotJoined)
{
    // A second owner of the same console makes it ambiguous which BUS the PRE would be joining.
    Connection secondBus { Role::bus };
    ASSERT_TRUE (secondBus.switchConsole (console));
    ASSERT_EQ (bus.requestConnections (console, { pre.connection.getInstanceId() }), 1);

    ticks (1);
    EXPECT_EQ (pre.connection.currentGroup(), 0u);

    // The request was consumed: with the console single again nothing happens.
    secondBus.switchConsole (0);
    ticks (ticksBetweenRequests);
    EXPECT_EQ (pre.connection.currentGroup(), 0u);
    EXPECT_EQ (host.stateNotifications, 0);
}

TEST_F (ProcessorConsoleGlue, ADisconnectRequestLeavesTheConsole)
{
    // Joining directly does not notify the host, so the single notification counted below belongs
    // to the disconnection.
    ASSERT_TRUE (pre.setConsoleGroup (console));
    ASSERT_EQ (bus.requestDisconnections (console, { pre.connection.getInstanceId() }), 1);

    ticks (1);
    EXPECT_EQ (pre.connection.currentGroup(), 0u);
    EXPECT_EQ (host.stateNotifications, 1);
    // Outside a console the attribute is missing altogether, not written as 0.
    EXPECT_FALSE (zarvek::test::stateXml (zarvek::test::saveState (pre))->hasAttribute ("consoleGroup"));
}

TEST_F (ProcessorConsoleGlue, ModelChoicesFollowTheConsolesModelLink)
{
    zarvek::DadereRurAudioProcessor chooser;
    ASSERT_TRUE (pre.setConsoleGroup (console));
    ASSERT_TRUE (chooser.setConsoleGroup (console));
    bool applied = false;
    bus.setModelLinkEnabled (true, applied);
    ASSERT_TRUE (applied);

    // The choosing PRE changes its own model at once; the other one follows at its next tick.
    chooser.shareModelChoice (5);
    EXPECT_EQ (plain (chooser, "model"), 5.0f);
    ticks (1);
    EXPECT_EQ (plain (pre, "model"), 5.0f);
    EXPECT_EQ (pre.connection.modelIndex.load(), 5);

    // Protected by the BUS: the host hears of it, and the choice no longer reaches it.
    ASSERT_TRUE (bus.requestModelProtection (console, pre.connection.getInstanceId(), true));
    // Protection takes hold by the second tick and the next choice is tested on the third, so
    // neither waits for the sixth-tick rhythm of connection requests.
    ticks (1);
    EXPECT_TRUE (pre.connection.modelHold.load());
    EXPECT_EQ (host.stateNotifications, 1);
    EXPECT_EQ (zarvek::test::stateXml (zarvek::test::saveState (pre))->getStringAttribute ("modelHold"), "1");

    chooser.shareModelChoice (2);
    ticks (1);
    EXPECT_EQ (plain (pre, "model"), 5.0f);
}

TEST_F (ProcessorConsoleGlue, ARestoredStateJoinsItsConsoleAndPublishesItsModel)
{
    zarvek::DadereRurAudioProcessor saved;
    saved.setParameterValueWithGesture ("model", 6.0f);
    saved.setConsoleGroup (console);
    saved.connection.setModelProtection (true);

    // No tick follows: the group, the hold and the published model must all be in place when the
    // restore returns.
    zarvek::test::restoreState (pre, zarvek::test::saveState (saved));

    EXPECT_EQ (pre.connection.currentGroup(), console);
    EXPECT_TRUE (pre.connection.modelHold.load());
    EXPECT_EQ (pre.connection.modelIndex.load(), 6);
}
} // namespace
