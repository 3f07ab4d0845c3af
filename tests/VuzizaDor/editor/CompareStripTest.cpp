// The compare strip: its status texts, and what it shows and does with and
// without a console, with PREs of other processes (console agents) in it.

#include "plugins/VuzizaDor/editor/CompareStrip.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/ConsoleAgents.h"
#include "support/JuceEnvironment.h"
#include "support/MessagePump.h"

namespace
{
using zarvek::console::CompareStatus;

// Checks the strip's wording in two layers. The first tests build CompareStatus values by hand and
// pass them to the text functions, with no console involved. The fixture then puts a real BUS and
// its strip in this process and starts PREs and a second BUS as agents. There a test changes the
// console, refreshes or toggles the strip, and reads the labels and buttons back. An agent counts
// as having followed an A/B switch only after it has run another block, so the order of toggles,
// blocks and refreshes decides each expected text.
struct StatusCase
{
    CompareStatus status;
    const char* text;
};

// The starting point for the cases: a console with one live BUS, membership and a tone slot, so
// only the three counts decide its text. Each test breaks a single condition from here. The
// original/processed request stays at its default, which reads as PROCESSED.
CompareStatus inConsole (int total, int alive, int acknowledged)
{
    CompareStatus s;
    s.group = 0x1a2b;
    s.membershipAvailable = true;
    s.toneOk = true;
    s.liveBusCount = 1;
    s.total = total;
    s.alive = alive;
    s.acknowledged = acknowledged;
    return s;
}

// Takes the status by value, so the caller's copy stays as it was and can serve as the base of
// several cases. The lambdas passed in must capture nothing, or they would not convert to a
// function pointer.
CompareStatus with (CompareStatus s, void (*change) (CompareStatus&))
{
    change (s);
    return s;
}

TEST (CompareStatusText, TheFirstRuleThatAppliesNamesTheConsolesState)
{
    // Several cases meet two rules at once, and that fixes the order. Group 0 with no PREs asks
    // for a console, not for CONNECT, and a missing tone slot wins over counts of 2, 2, 2 that
    // would otherwise read as processing. Pending is alive minus acknowledged: 3, 3, 2 gives 1,
    // while 2, 0, 0 leaves nothing pending although no PRE has acknowledged.
    const StatusCase cases[] = {
        { with (inConsole (0, 0, 0), [] (CompareStatus& s) { s.group = 0; }), "Choose a console in OPTIONS" },
        { with (inConsole (0, 0, 0), [] (CompareStatus& s) { s.membershipAvailable = false; }), "Console unavailable" },
        { with (inConsole (2, 2, 2), [] (CompareStatus& s) { s.toneOk = false; }), "PRE DRIVE / ALIVE unavailable" },
        { with (inConsole (2, 2, 2), [] (CompareStatus& s) { s.liveBusCount = 2; }), "Duplicate BUS: new console in OPTIONS" },
        { inConsole (0, 0, 0), "Click CONNECT to add your PREs" },
        { inConsole (3, 3, 2), "3 PREs CONNECTED - 1 PENDING" },
        { inConsole (3, 3, 3), "3 PREs CONNECTED - 3 PROCESSING" },
        { inConsole (2, 0, 0), "2 PREs CONNECTED - 0 PROCESSING" }, // host stopped
        { inConsole (1, 1, 1), "1 PREs CONNECTED - 1 PROCESSING" }, // the words never change with the number
    };
    for (const auto& c : cases)
        EXPECT_EQ (zarvek::console::compareStatusText (c.status), c.text);
}

TEST (CompareStatusText, TheStateAndTheButtonTitleSayUnavailableUnlessTheConsoleIsUsable)
{
    auto usable = inConsole (1, 1, 1);
    EXPECT_EQ (compareStateText (usable), "PROCESSED");
    EXPECT_EQ (compareButtonTitle (usable), "Console A/B: PROCESSED");
    usable.originalRequested = true;
    EXPECT_EQ (compareStateText (usable), "ORIGINAL");
    EXPECT_EQ (compareButtonTitle (usable), "Console A/B: ORIGINAL");

    // The copy still has originalRequested set, so this also shows that an unusable console hides
    // the ORIGINAL state.
    const auto duplicate = with (usable, [] (CompareStatus& s) { s.liveBusCount = 2; });
    EXPECT_EQ (compareStateText (duplicate), "UNAVAILABLE");
    EXPECT_EQ (compareButtonTitle (duplicate), "Console A/B: unavailable");
}

TEST (CompareStatusText, WithoutAToneSlotTheTooltipExplainsWhy)
{
    // The texts are compared by their opening words only, so the rest of a tooltip can change
    // without breaking this test.
    const auto noTone = with (inConsole (0, 0, 0), [] (CompareStatus& s) { s.toneOk = false; });
    EXPECT_TRUE (compareStatusTooltip (noTone).startsWith ("All 32 BUS tone-control slots are in use"));
    EXPECT_TRUE (compareStatusTooltip (inConsole (0, 0, 0)).startsWith ("Console membership survives stopped playback."));

    // Nothing of the console opened (a full shared memory): no slot was ever in question.
    const auto noConsole = with (noTone, [] (CompareStatus& s) { s.membershipAvailable = false; });
    EXPECT_EQ (compareStatusText (noConsole), "Console unavailable");
    EXPECT_TRUE (compareStatusTooltip (noConsole).startsWith ("Console membership survives stopped playback."));
}

/** A BUS in this process with its strip; PREs are agents of other processes. */
class CompareStripWithConsole : public zarvek::test::ConsoleAgents
{
protected:
    juce::String statusText() const { return strip.getStatusLabel().getText(); }
    juce::String stateText() const { return strip.getStateLabel().getText(); }
    juce::Colour stateColour() const { return strip.getStateLabel().findColour (juce::Label::textColourId); }
    // The form in which the agents' switch command takes a console: hexadecimal digits without a
    // prefix.
    std::string busGroup() { return juce::String::toHexString ((juce::int64) bus.connection.currentGroup()).toStdString(); }

    /** A PRE agent in the BUS's console that has run blocks, so it is alive and has acknowledged. */
    zarvek::test::ConsoleAgentProcess& connectedPre (const std::string& name)
    {
        auto& pre = start();
        open (pre, "pre", name);
        // The switch comes before the blocks, so that the blocks run as a member of this console.
        pre.send ("switch " + busGroup());
        pre.send ("blocks 2");
        return pre;
    }

    zarvek::VuzizaDorAudioProcessor bus;
    // Must stay below bus: members are built in this order and destroyed in reverse, and the strip
    // is built on the bus's connection.
    zarvek::console::CompareStrip strip { bus.connection, {}, {}, {} };
};

TEST_F (CompareStripWithConsole, WithoutAConsoleEverythingIsUnavailable)
{
    // Group 0 stands for no console at all. The refresh after it brings the labels and buttons up
    // to date before they are read.
    bus.connection.switchConsole (0);
    strip.refreshStatus();

    EXPECT_EQ (statusText(), "Choose a console in OPTIONS");
    EXPECT_EQ (stateText(), "UNAVAILABLE");
    EXPECT_EQ (stateColour(), juce::Colour (0xffa3a7a8));
    EXPECT_FALSE (strip.getConnectButton().isEnabled());
    EXPECT_FALSE (strip.getCompareButton().isEnabled());
    EXPECT_EQ (strip.getCompareButton().getTitle(), "Console A/B: unavailable");
}

TEST_F (CompareStripWithConsole, ANewBusLeadsAnEmptyConsoleThatAbSwitchesBackAndForth)
{
    // No refresh comes first: the strip must show the right texts as soon as the fixture has been
    // built.
    EXPECT_EQ (statusText(), "Click CONNECT to add your PREs");
    EXPECT_EQ (stateText(), "PROCESSED");
    EXPECT_EQ (stateColour(), juce::Colour (0xff4aded8));
    EXPECT_TRUE (strip.getConnectButton().isEnabled());
    EXPECT_TRUE (strip.getCompareButton().getToggleState());

    // triggerClick() only posts the click as a message, so nothing has changed until the message
    // loop runs.
    strip.getCompareButton().triggerClick();
    zarvek::test::pumpMessagesUntil ([this] { return stateText() == "ORIGINAL"; });
    EXPECT_EQ (stateText(), "ORIGINAL");
    EXPECT_EQ (stateColour(), juce::Colour (0xffeeb770));
    EXPECT_FALSE (strip.getCompareButton().getToggleState());
    EXPECT_EQ (strip.getCompareButton().getTitle(), "Console A/B: ORIGINAL");
    EXPECT_TRUE (bus.connection.readCompareState().original);

    // Unlike the click, this direct call takes effect before it returns, labels included, so no
    // messages are pumped.
    strip.toggleCompare();
    EXPECT_EQ (stateText(), "PROCESSED");
    EXPECT_FALSE (bus.connection.readCompareState().original);
}

TEST_F (CompareStripWithConsole, ItCountsThePresOfOtherProcessesAndThoseThatHaveNotFollowedAnAbSwitch)
{
    auto& vocal = connectedPre ("Vocal");
    auto& drums = connectedPre ("Drums");
    strip.refreshStatus();
    EXPECT_EQ (statusText(), "2 PREs CONNECTED - 2 PROCESSING");

    // Neither agent has run a block since the toggle, so acknowledged drops to 0 and 2 - 0 PREs
    // are pending. Each block sent below takes one off that number.
    strip.toggleCompare(); // both still play the processed sound
    EXPECT_EQ (statusText(), "2 PREs CONNECTED - 2 PENDING");

    vocal.send ("blocks 1");
    strip.refreshStatus();
    EXPECT_EQ (statusText(), "2 PREs CONNECTED - 1 PENDING");

    drums.send ("blocks 1");
    strip.refreshStatus();
    EXPECT_EQ (statusText(), "2 PREs CONNECTED - 2 PROCESSING");
}

TEST_F (CompareStripWithConsole, ASecondBusInTheSameConsoleMakesItUnavailable)
{
    auto& other = start();
    open (other, "bus", "Other");
    // The agent opens with a console of its own and becomes a duplicate only by moving into this
    // one.
    other.send ("switch " + busGroup());
    strip.refreshStatus();

    EXPECT_EQ (statusText(), "Duplicate BUS: new console in OPTIONS");
    EXPECT_EQ (stateText(), "UNAVAILABLE");
    EXPECT_FALSE (strip.getCompareButton().isEnabled());

    // A click that comes anyway changes nothing.
    strip.toggleCompare();
    EXPECT_FALSE (bus.connection.readCompareState().original);
}
} // namespace
