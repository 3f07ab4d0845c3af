// The console selector over real consoles: BUS instances in console-agent processes.

#include "support/console/ConsoleAgents.h"
#include "support/editor/JuceEnvironment.h"
#include "console/Connection.h"
#include "ui/options/ConsoleSelector.h"


namespace
{
using zarvek::console::Selector;

// The agent's reply carries the group as a hexadecimal string under "group", hence the base 16. A
// reply where "group" is not a string, or not hexadecimal, throws and so fails the test.
std::uint64_t groupOf (const nlohmann::json& reply)
{
    return std::stoull (reply["group"].get<std::string>(), nullptr, 16);
}

juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray lines;
    for (const auto& item : items)
        lines.add (item);
    return lines;
}

// Builds the tail of an item's text from the last four hexadecimal digits of the group, in
// capitals: 0x12ab34cd gives "Console 34CD". The cast only changes the sign type for JUCE; the
// digits stay the same.
juce::String idText (std::uint64_t group)
{
    return "Console " + juce::String::toHexString ((juce::int64) group).toUpperCase().getLastCharacters (4);
}

/** This process's instance (PRE or BUS) with a selector, beside agents. */
struct SelectorWithConsoles : zarvek::test::ConsoleAgents
{
    // Selectors are given references to these connections, so they are held by pointer: a growing
    // vector moves the pointers and leaves the connections in place.
    std::vector<std::unique_ptr<zarvek::console::Connection>> connections;
    // The groups passed to the selectors' callback, in order of arrival; 0 stands for "not
    // connected".
    std::vector<std::uint64_t> chosen;

    /** A selector over a new connection of this process; connection() is then that one. */
    std::unique_ptr<Selector> makeSelector (zarvek::console::Role role)
    {
        // The connection has to be added first, because connection() returns the last one and the
        // selector is built on it.
        connections.push_back (std::make_unique<zarvek::console::Connection> (role));
        // The callback only records the group and switches nothing, so a test that wants the
        // switch calls switchConsole itself. The second argument is true for a bus.
        return std::make_unique<Selector> (connection(), role == zarvek::console::Role::bus,
                                           [this] (std::uint64_t group) { chosen.push_back (group); });
    }

    zarvek::console::Connection& connection() { return *connections.back(); }

    // Writes each item as its id and text, such as "10 Mix Bus / Console 34CD", so one comparison
    // covers ids, texts and order.
    static juce::StringArray items (const Selector& selector)
    {
        juce::StringArray lines;
        for (int i = 0; i < selector.getNumItems(); ++i)
            lines.add (juce::String (selector.getItemId (i)) + " " + selector.getItemText (i));
        return lines;
    }

    /** Refreshes until the items settle as expected (consoles appear within the link's periods). */
    static juce::StringArray itemsOnceThey (Selector& selector, const std::function<bool (const juce::StringArray&)>& condition)
    {
        return zarvek::test::pollUntil ([&] { selector.refresh(); return items (selector); }, condition);
    }
};

TEST_F (SelectorWithConsoles, WithNoConsoleOffersNotConnectedAndInTheBusANewConsole)
{
    auto pre = makeSelector (zarvek::console::Role::pre);
    EXPECT_EQ (items (*pre), list ({ "1 Not connected - select console" }));
    EXPECT_EQ (pre->getSelectedId(), 1);

    // The connection of the PRE above is still open here, yet it does not show up as a console in
    // this list.
    auto bus = makeSelector (zarvek::console::Role::bus);
    EXPECT_EQ (items (*bus), list ({ "1 Not connected - select console", "2 New separate console" }));
}

TEST_F (SelectorWithConsoles, ListsTheConsolesOfOtherProcessesInGroupOrderByBusName)
{
    auto& mix = start();
    auto& drums = start();
    const auto mixGroup = groupOf (open (mix, "bus", "Mix Bus"));
    const auto drumGroup = groupOf (open (drums, "bus", "Drums"));
    // Which process gets the lower group is not known beforehand, so the expected order is worked
    // out here. std::minmax returns references to its arguments, which is why both groups are
    // named variables.
    const auto [low, high] = std::minmax (mixGroup, drumGroup);
    const auto label = [&] (std::uint64_t g) { return (g == mixGroup ? "Mix Bus / " : "Drums / ") + idText (g); };

    auto selector = makeSelector (zarvek::console::Role::pre);
    const auto lines = itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 3; });
    EXPECT_EQ (lines, list ({ "1 Not connected - select console", "10 " + label (low), "11 " + label (high) }));
    EXPECT_EQ (selector->getSelectedId(), 1);

    // Picking a console reports its group; the box then shows what is really current.
    selector->setSelectedId (11, juce::sendNotificationSync);
    // Item 11 is the second console in group order, so its pick must report the higher group, and
    // report it once.
    EXPECT_EQ (chosen, std::vector<std::uint64_t> { high });
    EXPECT_EQ (selector->getSelectedId(), 1) << "the callback did not switch";

    // This does the switch that the application's callback would do; the next refresh then finds
    // the connection in that group and selects its item.
    connection().switchConsole (high);
    selector->refresh();
    EXPECT_EQ (selector->getSelectedId(), 11);

    // Item 1 is reported as group 0, which means leaving the console.
    selector->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (chosen.back(), 0u);
}

TEST_F (SelectorWithConsoles, AConsoleKeepsItsItemIdWhileOthersComeAndGo)
{
    auto& first = start();
    const auto firstGroup = groupOf (open (first, "bus", "One"));
    auto selector = makeSelector (zarvek::console::Role::pre);
    // Waiting for "One" alone makes sure that it takes id 10 before "Two" exists. The ids expected
    // below depend on that.
    itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 2; });

    auto& second = start();
    const auto secondGroup = groupOf (open (second, "bus", "Two"));
    auto lines = itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 3; });
    // Only the presence of the two lines is checked, as their order follows the group numbers,
    // which differ from run to run.
    EXPECT_TRUE (lines.contains ("10 One / " + idText (firstGroup)));
    EXPECT_TRUE (lines.contains ("11 Two / " + idText (secondGroup)));

    first.quit();
    lines = itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 2; });
    // "Two" keeps id 11 although it is now the only console; numbering the list afresh would make
    // it 10.
    EXPECT_EQ (lines, list ({ "1 Not connected - select console", "11 Two / " + idText (secondGroup) }));
}

TEST_F (SelectorWithConsoles, TwoBusesOfOneGroupAreOneItemMarkedWithABang)
{
    auto& original = start();
    auto& duplicate = start();
    const auto group = groupOf (open (original, "bus", "Mix"));
    open (duplicate, "bus", "Mix copy");
    // Moves the second bus into the first one's group, which gives two buses with the same group.
    // The command takes the group in hexadecimal, without a prefix.
    ASSERT_TRUE (duplicate.send ("switch " + juce::String::toHexString ((juce::int64) group).toStdString())["ok"].get<bool>());

    auto selector = makeSelector (zarvek::console::Role::pre);
    // Two items are already there when only one of the buses has been seen, so the condition also
    // waits for the mark at the end.
    const auto lines = itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 2 && l[1].endsWith (" !"); });
    ASSERT_EQ (lines.size(), 2);
    // Either bus may give the item its name: "10 Mix" is the beginning of both "10 Mix / ..." and
    // "10 Mix copy / ...".
    EXPECT_TRUE (lines[1].startsWith ("10 Mix")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (idText (group) + " !")) << lines[1];
}

TEST_F (SelectorWithConsoles, APreKeepsShowingItsConsoleAfterTheBusHasGone)
{
    auto& bus = start();
    const auto group = groupOf (open (bus, "bus", "Mix"));
    auto selector = makeSelector (zarvek::console::Role::pre);
    // The PRE must be in the group itself, since that membership is what keeps the item alive once
    // the bus is gone.
    connection().switchConsole (group);
    itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 2; });

    bus.kill();
    // Without the bus there is no name to show, so "10 Mix / Console ..." shrinks to "10 Console
    // ..." under the same id, and stays selected.
    const auto lines = itemsOnceThey (*selector, [&] (const juce::StringArray& l) { return l.contains ("10 " + idText (group)); });
    EXPECT_EQ (lines, list ({ "1 Not connected - select console", "10 " + idText (group) }));
    EXPECT_EQ (selector->getSelectedId(), 10);
}

TEST_F (SelectorWithConsoles, ThePreNeverFoundsAConsole)
{
    auto selector = makeSelector (zarvek::console::Role::pre);
    selector->addItem ("forced", Selector::newConsoleId); // as if item 2 were offered all the same
    // Even when the item exists and is picked, a PRE must not call back: a call here would put a
    // group into chosen.
    selector->setSelectedId (Selector::newConsoleId, juce::sendNotificationSync);
    EXPECT_TRUE (chosen.empty());

    auto bus = makeSelector (zarvek::console::Role::bus);
    bus->setSelectedId (Selector::newConsoleId, juce::sendNotificationSync);
    ASSERT_EQ (chosen.size(), 1u);
    // A bus that picks the same item reports a group of its own, and that must not be 0, the value
    // for "not connected".
    EXPECT_NE (chosen[0], 0u);
}

TEST_F (SelectorWithConsoles, ARefreshBeforeThePicksNotificationKeepsThePick)
{
    auto& bus = start();
    const auto group = groupOf (open (bus, "bus", "Mix"));
    auto selector = makeSelector (zarvek::console::Role::pre);
    itemsOnceThey (*selector, [] (const juce::StringArray& l) { return l.size() == 2; });

    // The connection is still in no group at this point, so a refresh that only followed the
    // connection would put the box back to item 1 and lose the pick.
    selector->setSelectedId (10, juce::dontSendNotification); // the user's pick, its notification still queued
    selector->refresh();
    EXPECT_EQ (selector->getSelectedId(), 10);

    // Calling choose() takes the place of the queued notification. It reads the item that is
    // selected now, so it reports the picked group only if the refresh left the pick alone.
    selector->choose();
    EXPECT_EQ (chosen, std::vector<std::uint64_t> { group });
}
} // namespace
