// The connect panel with PREs of other processes (console agents): what it
// lists, and the requests APPLY sends, which the PREs then follow themselves.

#include "plugins/VuzizaDor/editor/ConnectPanel.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/console/ConsoleAgents.h"
#include "support/editor/JuceEnvironment.h"

#include <string>

namespace
{
using zarvek::console::ConnectPanel;
using json = nlohmann::json;

// Runs the panel against real PRE processes. A test starts its agents, opens the panel, sets
// toggles without notification and calls applyConnections(), which turns the differences into
// requests. A PRE takes a request on its own timer, so a test that expects a PRE to change has to
// start that timer and wait for the agent's state. The panel's callbacks are replaced by two
// counters and a flag, through which the tests see what it reported and can pretend that its owner
// has gone.
const juce::String emDash = juce::String::fromUTF8 ("\xe2\x80\x94");

// The BUS lives in this process and the panel is opened by each test itself, because the agents
// that should be listed have to exist before the panel reads its rows.
class ConnectPanelWithPres : public zarvek::test::ConsoleAgents
{
protected:
    struct Pre
    {
        // Borrowed from start(), so copies of a Pre refer to the same process.
        zarvek::test::ConsoleAgentProcess* agent;
        std::uint64_t id;
        juce::String shortId; ///< last four hexadecimal digits, upper case
    };

    // Keeps the id in two forms: the number finds the PRE's row, and the last four digits are what
    // the panel prints. An id ending in 3c4d is shown as 3C4D.
    Pre pre (const std::string& name)
    {
        auto& agent = start();
        const auto reply = open (agent, "pre", name);
        const std::string id = reply["id"];
        return { &agent, std::stoull (id, nullptr, 16), juce::String (id).getLastCharacters (4).toUpperCase() };
    }

    /** A PRE already in the BUS's console, whose timer takes requests and model-link data. */
    Pre memberPre (const std::string& name)
    {
        auto member = pre (name);
        // Moves the agent by a direct command instead of a request from the panel, so membership
        // does not depend on the code under test.
        member.agent->send ("switch " + hex (bus.connection.currentGroup()));
        member.agent->send ("timer start");
        return member;
    }

    static std::string hex (std::uint64_t value) { return juce::String::toHexString ((juce::int64) value).toStdString(); }

    void openPanel()
    {
        // The callbacks read the fixture's members at the time of the call, so a test can clear
        // ownerAlive while the panel is open.
        panel = std::make_unique<ConnectPanel> (bus.connection, juce::Image(), [this] { ++connectionsSent; },
                                                [this] { return ownerAlive; }, [this] { ++modelLinkChanges; });
    }

    // Searches by id because two PREs may share a name. A missing row is recorded as a failure
    // that does not stop the test, which then carries on with row 0.
    int rowOf (const Pre& p)
    {
        for (int i = 0; i < panel->getRowCount(); ++i)
            if (panel->getEntry (i).instanceId == p.id)
                return i;
        ADD_FAILURE() << "no row for " << p.shortId;
        return 0;
    }

    // Finds the row again at each call, so the answer stays right after the rows have been
    // rebuilt.
    juce::ToggleButton& membership (const Pre& p) { return panel->getMembershipToggle (rowOf (p)); }
    juce::ToggleButton& protect (const Pre& p) { return panel->getProtectToggle (rowOf (p)); }
    juce::String result() { return panel->getResultLabel().getText(); }

    // Groups are compared as text, so the expected value needs the agents' spelling: hexadecimal
    // digits as from hex(), or "0" for no console.
    json waitForGroup (const Pre& p, const std::string& group)
    {
        return waitForState (*p.agent, [&] (const json& state) { return state["group"] == group; });
    }

    zarvek::VuzizaDorAudioProcessor bus;
    int connectionsSent = 0, modelLinkChanges = 0;
    bool ownerAlive = true;
    // Declared last and so destroyed first, while the bus, the counters and the flag that it uses
    // still exist.
    std::unique_ptr<ConnectPanel> panel;
};

TEST_F (ConnectPanelWithPres, ItListsEveryPreOfTheSessionByStripNameAndConsole)
{
    const auto vocal = pre ("Vocal");
    const auto drums = pre ("Drums");
    const auto drums2 = pre ("Drums");
    auto& otherBus = start();
    const std::string otherGroup = open (otherBus, "bus", "Strings Bus")["group"];
    const auto bass = pre ("Bass");
    // Sent before the panel opens, so that the first reading already finds Bass in the other
    // console.
    bass.agent->send ("switch " + otherGroup);

    openPanel();
    // The four are Vocal, two Drums and Bass. An ASSERT, because the lines below look up rows that
    // must be there.
    ASSERT_EQ (panel->getRowCount(), 4); // BUS instances are never listed

    EXPECT_EQ (membership (vocal).getButtonText(), "Vocal");
    EXPECT_EQ (membership (vocal).getTooltip(), "Vocal / PRE " + vocal.shortId + " / Tick and APPLY to connect.");
    EXPECT_TRUE (membership (vocal).isEnabled());
    EXPECT_FALSE (membership (vocal).getToggleState());
    // Vocal is not a member yet, and protection can be set only for members of this console.
    EXPECT_FALSE (protect (vocal).isEnabled());

    // Equal names tell themselves apart by their ids.
    EXPECT_EQ (membership (drums).getButtonText(), "Drums [" + drums.shortId + "]");
    EXPECT_EQ (membership (drums2).getButtonText(), "Drums [" + drums2.shortId + "]");

    const auto otherConsole = juce::String (otherGroup).getLastCharacters (4).toUpperCase();
    EXPECT_EQ (membership (bass).getButtonText(), "Bass  (another console)");
    EXPECT_FALSE (membership (bass).isEnabled());
    EXPECT_EQ (membership (bass).getTooltip(), "Bass / PRE " + bass.shortId + " / Strings Bus / Console " + otherConsole
                                                   + ". To change this assignment, choose a console in that PRE's Options.");

    EXPECT_EQ (result(), "Changes take effect with APPLY. CLOSE cancels this selection.");
    EXPECT_TRUE (panel->getModelLinkToggle().isEnabled());
    EXPECT_TRUE (panel->getSelectAllButton().isEnabled());

    // Ticks only the rows that can be connected from here; Bass belongs to another console and
    // stays unticked.
    panel->selectAll();
    EXPECT_TRUE (membership (vocal).getToggleState());
    EXPECT_TRUE (membership (drums2).getToggleState());
    EXPECT_FALSE (membership (bass).getToggleState());
}

TEST_F (ConnectPanelWithPres, WithoutPresItSaysHowToGetSome)
{
    openPanel();
    EXPECT_EQ (panel->getRowCount(), 0);
    EXPECT_EQ (result(), "No PREs found. Insert PRE, then REFRESH.");
    EXPECT_FALSE (panel->getSelectAllButton().isEnabled());

    // Applying with no rows and an unchanged model link finds nothing to send, and the hint about
    // inserting a PRE gives way to that result.
    panel->applyConnections();
    EXPECT_EQ (result(), "No changes sent. Review the selection, or REFRESH and try again.");
}

TEST_F (ConnectPanelWithPres, ApplyConnectsATickedPreAndDisconnectsAnUntickedOne)
{
    const auto vocal = pre ("Vocal");
    // Without its timer the agent would never take the request, and the waits for its group below
    // could not succeed.
    vocal.agent->send ("timer start");
    const auto group = hex (bus.connection.currentGroup());

    openPanel();
    // Ticking alone sends nothing; applyConnections() reads the toggle's state later, so no
    // notification is needed.
    membership (vocal).setToggleState (true, juce::dontSendNotification);
    panel->applyConnections();
    EXPECT_EQ (result(), "1 changes sent. REFRESH to check the PREs.");
    EXPECT_EQ (connectionsSent, 1);
    EXPECT_EQ (waitForGroup (vocal, group)["group"], group);

    // Comes after the wait above, since the row can say "connected" only once the PRE has really
    // moved.
    panel->rebuildRows (true);
    EXPECT_EQ (membership (vocal).getButtonText(), "Vocal  (connected)");
    EXPECT_TRUE (membership (vocal).getToggleState());
    EXPECT_EQ (membership (vocal).getTooltip(), "Vocal / PRE " + vocal.shortId + " / Untick and APPLY to disconnect.");

    membership (vocal).setToggleState (false, juce::dontSendNotification);
    panel->applyConnections();
    EXPECT_EQ (result(), "1 changes sent. REFRESH to check the PREs.");
    EXPECT_EQ (connectionsSent, 1); // only connections switch MIX LINK on
    EXPECT_EQ (waitForGroup (vocal, "0")["group"], "0");
}

TEST_F (ConnectPanelWithPres, ProtectionReachesTickedMembersOnly)
{
    const auto vocal = memberPre ("Vocal");
    const auto keys = memberPre ("Keys");
    // The panel takes membership from what the PREs report, so Keys has to have arrived before it
    // opens.
    waitForGroup (keys, hex (bus.connection.currentGroup()));

    openPanel();
    ASSERT_TRUE (protect (vocal).isEnabled());
    protect (vocal).setToggleState (true, juce::dontSendNotification);
    // Keys leaves: its protect toggle is not sent.
    membership (keys).setToggleState (false, juce::dontSendNotification);
    protect (keys).setToggleState (true, juce::dontSendNotification);
    panel->applyConnections();

    // The two are Vocal's protection and Keys' disconnection. If the protect toggle of the leaving
    // Keys were sent as well, this would be 3.
    EXPECT_EQ (result(), "2 changes sent. REFRESH to check the PREs.");
    EXPECT_TRUE (waitForState (*vocal.agent, [] (const json& s) { return s["modelHold"] == true; })["modelHold"].get<bool>());
    const auto keysState = waitForGroup (keys, "0");
    EXPECT_EQ (keysState["group"], "0");
    // Read from the same state that shows Keys outside the console, so it is not an earlier value.
    EXPECT_FALSE (keysState["modelHold"].get<bool>());
}

TEST_F (ConnectPanelWithPres, ModelLinkIsSwitchedOnlyThroughApply)
{
    openPanel();
    panel->getModelLinkToggle().setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (bus.connection.modelLinkEnabled.load());

    panel->applyConnections();
    EXPECT_TRUE (bus.connection.modelLinkEnabled.load());
    EXPECT_EQ (modelLinkChanges, 1);
    // The model link counts as a change of its own, even with no PRE in the list.
    EXPECT_EQ (result(), "1 changes sent. REFRESH to check the PREs.");
}

TEST_F (ConnectPanelWithPres, NothingIsSentAfterTheConsoleChangedOrBesideASecondBus)
{
    const auto vocal = pre ("Vocal");
    openPanel();
    membership (vocal).setToggleState (true, juce::dontSendNotification);

    auto& other = start();
    open (other, "bus", "Other");
    other.send ("switch " + hex (bus.connection.currentGroup()));
    panel->applyConnections();
    EXPECT_EQ (result(), "Resolve the duplicate or missing BUS first.");
    // Removes the first obstacle, so the next refusal can only come from the changed console.
    other.send ("close");

    // The panel was opened for the previous console, and its ticks were made for that one. They
    // must not be applied to the new one.
    bus.connection.switchConsole (0x5eed);
    panel->applyConnections();
    EXPECT_EQ (result(), "BUS console changed. Review the refreshed selection.");
    EXPECT_FALSE (membership (vocal).getToggleState()); // the rows were read again
    EXPECT_EQ (connectionsSent, 0);
}

TEST_F (ConnectPanelWithPres, TheTimerKeepsTheModelKeysCurrent)
{
    const auto vocal = pre ("Vocal");
    const auto drums = pre ("Drums");
    openPanel();
    EXPECT_EQ (panel->getModelKeyLabel (rowOf (vocal)).getText(), emDash);

    // Models are sent as indices into the key table: 4 shows as 73 and 7 as 4K.
    vocal.agent->send ("model 4");
    drums.agent->send ("model 7");
    // Called directly, so the test does not have to wait for the panel's real timer.
    panel->timerCallback();
    EXPECT_EQ (panel->getModelKeyLabel (rowOf (vocal)).getText(), "73");
    EXPECT_EQ (panel->getModelKeyLabel (rowOf (drums)).getText(), "4K");

    drums.agent->send ("close");
    // A closed PRE keeps its row until the rows are rebuilt, as the lookup below needs; only its
    // key goes back to the dash.
    panel->timerCallback();
    EXPECT_EQ (panel->getModelKeyLabel (rowOf (drums)).getText(), emDash);
}

TEST_F (ConnectPanelWithPres, OnceItsStripIsGoneThePanelDoesNothing)
{
    const auto vocal = pre ("Vocal");
    openPanel();
    membership (vocal).setToggleState (true, juce::dontSendNotification);

    // Both calls below ask this flag first. The row and its tick must come through unchanged, and
    // no connection is reported.
    ownerAlive = false;
    panel->applyConnections();
    panel->rebuildRows (true);
    EXPECT_EQ (connectionsSent, 0);
    EXPECT_EQ (panel->getRowCount(), 1);
    EXPECT_TRUE (membership (vocal).getToggleState());
}

TEST (ConnectPanelTexts, ModelKeysAndShortIds)
{
    const char* keys[] = { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (ConnectPanel::modelKeyFor (i), keys[i]);
    // Valid indices run from 0 to 7; these two lie just outside on either side and give the dash
    // instead of reading past the table.
    EXPECT_EQ (ConnectPanel::modelKeyFor (-1), emDash);
    EXPECT_EQ (ConnectPanel::modelKeyFor (8), emDash);

    EXPECT_EQ (ConnectPanel::shortIdText (0x1a2b3c4dULL), "3C4D");
    // Short ids are not padded: an id of two digits stays two digits.
    EXPECT_EQ (ConnectPanel::shortIdText (0xabULL), "AB");
    // The top bit is set, so this id would be negative as a signed 64-bit number; the last four
    // digits must not suffer from that.
    EXPECT_EQ (ConnectPanel::shortIdText (0xfedcba9876543210ULL), "3210");
}
} // namespace
