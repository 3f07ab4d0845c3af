// The console status line: its rules, and the line itself beside BUS instances in other processes.

#include "EditorFixture.h"
#include "plugins/DadereRur/editor/ConsoleStatus.h"
#include "plugins/DadereRur/engine/plugin/InstanceRegistry.h"
#include "support/ConditionWait.h"
#include "support/ConsoleAgentProcess.h"
#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraOptions.h"

namespace
{
using zarvek::pre::ConsoleStatus;

// One row of the rule table: a status and the exact line it must give.
struct StatusCase
{
    ConsoleStatus status;
    const char* text;
};

// The defaults describe a working connection to one BUS, so a row names just what departs from
// that.
ConsoleStatus inConsole (int buses, bool original = false, bool ready = true, const char* name = "Drum Bus")
{
    return { true, ready, buses, original, name };
}

/** The link's segments did not open (a full shared memory, say). */
ConsoleStatus withoutLink (ConsoleStatus status)
{
    status.linkOpen = false;
    return status;
}

// Rows to which two rules apply fix the order of the rules: a missing link wins over ORIGINAL, and
// ORIGINAL wins over a BUS count of 3. The name is cut to 20 characters, so "Twenty-six characters
// long" loses its last six.
const StatusCase statuses[] = {
    { {}, "CONNECT IN BUS" },
    { withoutLink ({}), "CONSOLE: UNAVAILABLE" }, // no console can be joined: connecting in a BUS would not reach it
    { withoutLink (inConsole (1)), "CONSOLE: UNAVAILABLE" },
    { withoutLink (inConsole (1, true)), "CONSOLE: UNAVAILABLE" },
    { inConsole (1, false, false), "CONSOLE: UNAVAILABLE" },
    { inConsole (2, false, false), "CONSOLE: UNAVAILABLE" },
    { inConsole (1, true), "CONSOLE: ORIGINAL" },
    { inConsole (3, true), "CONSOLE: ORIGINAL" }, // whatever the BUS count
    { inConsole (2), "CONSOLE: DUPLICATE BUS" },
    { inConsole (0), "CONSOLE: BUS MISSING" },
    { inConsole (1), "CONNECTED: Drum Bus" },
    { inConsole (1, false, true, "Twenty-six characters long"), "CONNECTED: Twenty-six character" },
    { inConsole (1, false, true, ""), "CONNECTED: " },
};

TEST (ConsoleStatusText, TheFirstRuleThatAppliesNamesTheState)
{
    for (const auto& c : statuses)
        EXPECT_EQ (zarvek::pre::consoleStatusText (c.status), c.text) << c.text;
}

/** The editor's PRE beside BUS instances running in console-agent processes. */
class PreEditorBesideBuses : public zarvek::test::PreEditorTest
{
protected:
    // Starts an agent process, opens a BUS in it and starts its audio. The reply is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    zarvek::test::ConsoleAgentProcess& startBus (const std::string& name)
    {
        auto& agent = *agents.emplace_back (std::make_unique<zarvek::test::ConsoleAgentProcess> (ZARVEK_CONSOLE_AGENT));
        const auto reply = agent.send ("open bus " + name);
        EXPECT_TRUE (reply.value ("ok", false)) << reply.dump();
        agent.send ("audio start");
        // The agent reports its console as hexadecimal text, hence base 16.
        group = std::stoull (reply["group"].get<std::string>(), nullptr, 16);
        return agent;
    }

    /** Ticks the editor until the status line reads the text; the link's periods are far shorter than the limit. */
    juce::String statusOnceItReads (const juce::String& text)
    {
        // Each poll ticks before it reads, so the label has had its chance to take over what the
        // link reports.
        return zarvek::test::pollUntil ([this] { tick(); return editor->getConsoleStatusLabel().getText(); },
                                        [&] (const juce::String& shown) { return shown == text; });
    }

    // Held by pointer, so a reference from startBus() stays valid when a later start makes the
    // vector grow.
    std::vector<std::unique_ptr<zarvek::test::ConsoleAgentProcess>> agents;
    // The console of the BUS started last; each startBus() overwrites it.
    std::uint64_t group = 0;
};

TEST_F (PreEditorBesideBuses, TheLineFollowsTheConsoleThroughConnectionCompareDuplicateAndLoss)
{
    EXPECT_EQ (statusOnceItReads ("CONNECT IN BUS"), "CONNECT IN BUS");

    auto& bus = startBus ("Drum Bus With A Long Strip Name");
    // Copied now, because starting the second BUS below replaces group.
    const auto console = group;
    processor->setConsoleGroup (console);
    EXPECT_EQ (statusOnceItReads ("CONNECTED: Drum Bus With A Long"), "CONNECTED: Drum Bus With A Long");

    ASSERT_TRUE (bus.send ("ab original").value ("ok", false));
    EXPECT_EQ (statusOnceItReads ("CONSOLE: ORIGINAL"), "CONSOLE: ORIGINAL");
    // ORIGINAL comes before DUPLICATE BUS in the rules, so it has to end before the duplicate can
    // show.
    ASSERT_TRUE (bus.send ("ab processed").value ("ok", false));

    auto& copy = startBus ("Copy");
    // The second BUS moves into the first one's console, named in hexadecimal as in the agent's
    // own replies. That console then has two.
    ASSERT_TRUE (copy.send ("switch " + juce::String::toHexString ((juce::int64) console).toStdString()).value ("ok", false));
    EXPECT_EQ (statusOnceItReads ("CONSOLE: DUPLICATE BUS"), "CONSOLE: DUPLICATE BUS");

    // Both processes are killed without being told to leave, so the line has to notice the loss by
    // itself. The PRE is still in the console, which is why it reads BUS MISSING and not CONNECT
    // IN BUS.
    copy.kill();
    bus.kill();
    EXPECT_EQ (statusOnceItReads ("CONSOLE: BUS MISSING"), "CONSOLE: BUS MISSING");
}
TEST_F (PreEditorBesideBuses, ChoosingAConsoleJoinsItWithMixLinkOnAndLeavingKeepsMixLink)
{
    startBus ("Mix");
    const auto console = group;
    auto& selector = *editor->getOptionsPage().selector;
    // The BUS lives in another process, so its console may take a while to be listed. Selecting an
    // id that has no item yet would join nothing.
    zarvek::test::waitUntil ([&]
    {
        selector.refresh();
        return selector.indexOfItemId (zarvek::console::Selector::firstConsoleId) >= 0;
    });

    auto& registry = zarvek::pre::instanceRegistry();
    selector.setSelectedId (zarvek::console::Selector::firstConsoleId, juce::sendNotificationSync);
    EXPECT_EQ (processor->connection.currentGroup(), console);
    EXPECT_TRUE (registry.anyLinked (console));
    // Taken after joining and compared after leaving, so the test depends on no particular number
    // of linked slots.
    const int linked = registry.linkedSlotCount();

    selector.setSelectedId (zarvek::console::Selector::notConnectedId, juce::sendNotificationSync);
    // Group 0 stands for no console.
    EXPECT_EQ (processor->connection.currentGroup(), 0u);
    EXPECT_EQ (registry.linkedSlotCount(), linked) << "leaving does not switch mix link off";
}
} // namespace
