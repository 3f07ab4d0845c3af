/*
 * Keeps a combo box in step with the consoles that ConsoleChoices reports and passes the user's
 * choice on as a group id. refresh() rebuilds the items only when a text signature of the list has
 * changed, so repeated calls leave an unchanged box alone. choose() translates the selected item
 * into a group, notifies the owner and then forces a rebuild from the real state. Both rely on
 * lastSelectedId to tell a fresh pick from a known selection, and on listedGroups to map item ids
 * to groups.
 */
#include "ui/options/ConsoleSelector.h"

#include "console/InstanceIds.h"
#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"

#include <algorithm>

namespace zarvek::console
{
namespace
{
    juce::String lowerHex (std::uint64_t value)
    {
        // The cast keeps the bits, so values above the signed range still print as unsigned hex;
        // 255 gives "ff".
        return juce::String::toHexString (static_cast<juce::int64> (value));
    }
} // namespace

Selector::Selector (ConsoleChoices& consoleChoices, bool allowNew, std::function<void (std::uint64_t)> onChosen)
    : choices (consoleChoices), allowNewConsole (allowNew), onConsoleChosen (std::move (onChosen))
{
    // The help looks for keywords in the upper-cased name and title, and "CONSOLE GROUP" is one of
    // them, so a new name here needs a new keyword there.
    setName ("Console group");
    setTitle ("Console group");
    setTooltip ("Choose a console, or connect several PREs together from CONNECT in BUS. Audio routing stays in your DAW.");
    setLookAndFeel (&look);
    setColour (juce::ComboBox::textColourId, kit::amber);
    onChange = [this] { choose(); };
    refresh();
}

Selector::~Selector()
{
    // The look is a member and is destroyed before the base class, so the box must let go of it
    // first.
    setLookAndFeel (nullptr);
}

void Selector::refresh()
{
    // The user picked an item whose notification has not run yet: keep the pick.
    if (getSelectedId() != lastSelectedId)
        return;

    auto consoles = choices.listConsoles();
    const auto current = choices.currentGroup();
    const auto listed = [&consoles] (std::uint64_t group)
    {
        return std::any_of (consoles.begin(), consoles.end(), [group] (const ConsoleListEntry& e) { return e.group == group; });
    };
    // The instance's own console stays listed, also when its BUS has gone.
    if (current != 0 && ! listed (current))
        consoles.push_back ({ current, false });

    // A fixed order keeps the signature from changing when the same consoles are merely reported
    // in another sequence.
    std::sort (consoles.begin(), consoles.end(), [] (const ConsoleListEntry& a, const ConsoleListEntry& b) { return a.group < b.group; });

    juce::StringArray labels;
    // Holds whatever the box displays: current group 10 with consoles 10 "A" and 31 "B", the
    // latter a duplicate, gives "a:a:A:1f:B!".
    juce::String signature = lowerHex (current);
    for (const auto& entry : consoles)
    {
        labels.add (choices.consoleLabel (entry.group));
        signature << ":" << lowerHex (entry.group) << ":" << labels.strings.getLast() << (entry.duplicate ? "!" : "");
    }

    if (signature == listSignature)
        return;
    listSignature = signature;

    // Silent, as is the selection below, so a rebuild is not mistaken for a pick and does not run
    // choose().
    clear (juce::dontSendNotification);
    addItem ("Not connected - select console", notConnectedId);
    if (allowNewConsole)
        addItem ("New separate console", newConsoleId);

    int selected = notConnectedId;
    for (std::size_t i = 0; i < consoles.size(); ++i)
    {
        const auto group = consoles[i].group;
        // Groups are appended and not removed here, so each keeps its item id across rebuilds. If
        // 10 and 31 have indexes 0 and 1, a later 20 gets index 2 although it is shown between
        // them.
        auto index = std::find (listedGroups.begin(), listedGroups.end(), group) - listedGroups.begin();
        if (index == (std::ptrdiff_t) listedGroups.size())
            listedGroups.push_back (group);

        const int itemId = firstConsoleId + (int) index;
        const auto text = labels[(int) i] + (consoles[i].duplicate ? " !" : "");
        // A ComboBox accepts no empty item text, so a console without a label is left out.
        if (text.isNotEmpty())
            addItem (text, itemId);
        if (group == current)
            selected = itemId;
    }

    setSelectedId (selected, juce::dontSendNotification);
    lastSelectedId = selected;
}

// Group 0 stands for not connected, and a new console gets a freshly made id. The range check
// ignores ids that have no listed group.
void Selector::choose()
{
    const int id = getSelectedId();
    if (onConsoleChosen)
    {
        if (id == notConnectedId)
            onConsoleChosen (0);
        else if (id == newConsoleId && allowNewConsole)
            onConsoleChosen (makeConsoleGroupId());
        else if (id >= firstConsoleId && (std::size_t) (id - firstConsoleId) < listedGroups.size())
            onConsoleChosen (listedGroups[(std::size_t) (id - firstConsoleId)]);
    }

    // Show the group that is really current now, whether or not the switch worked.
    lastSelectedId = id;
    // Both steps are needed: the stored id gets refresh() past its check for a waiting pick, and
    // the empty signature forces a rebuild. Otherwise a refused switch would leave the rejected
    // console on display.
    listSignature.clear();
    refresh();
}

void Selector::Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    // A downward triangle 10 wide and 6 high, placed from the right edge: at 200 by 36 its corners
    // are (181, 15), (191, 15) and (186, 21).
    arrow.addTriangle (w - 19, h / 2 - 3, w - 9, h / 2 - 3, w - 14, h / 2 + 3);
    paintWell (g, width, height, arrow, kit::amber);
}

juce::Font Selector::Look::getComboBoxFont (juce::ComboBox& box)
{
    // Scales with the box: a height of 36 gives size 14, and 18 gives 7.
    return makeUiFont (uiFontSans, (float) box.getHeight() * 14.0f / 36.0f, juce::Font::plain);
}
} // namespace zarvek::console
