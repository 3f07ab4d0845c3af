// The options page, Escape and the editor settings file, which the PRE's editor
// and other BUS editors share the folder with.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/editor/CompareStrip.h"
#include "ui/options/EditorSettings.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace
{
using zarvek::EditorSettings;
using BusEditorServices = zarvek::test::BusEditorTest;

/** A product's settings file as a fresh reader sees it. */
juce::StringPairArray storedKeys (const zarvek::test::TemporaryConfigHome& config, const char* product)
{
    // Parses the file directly instead of going through EditorSettings, so a test sees what has
    // reached the disk and not what an editor holds in memory. A missing or unreadable file makes
    // parseXML() return null and leaves the array empty; looking up a key that was not stored
    // gives an empty string.
    juce::StringPairArray keys;
    const juce::File file ((config.config() / "VIZEDIVAVAZ" / (std::string (product) + ".settings")).string());
    if (const auto xml = juce::parseXML (file))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            keys.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
    return keys;
}

// isVisible() reads a component's own flag, not that of its parents, so every control listed as
// gone must be hidden itself. Merely covering it with the page would not pass.
TEST_F (BusEditorServices, TheOptionsPageTakesTheFaceAndLeavesTheHeader)
{
    click (button ("HEADER OPTIONS"));
    ASSERT_TRUE (editor->isOptionsPageOpen());
    EXPECT_TRUE (button ("HEADER OPTIONS").getToggleState());
    EXPECT_TRUE (editor->getOptionsPage().isVisible());
    for (const auto* name : { "HEADER PRESET", "HEADER ALIVE", "HEADER MIX LINK", "HEADER HELP", "Product information" })
        EXPECT_TRUE (button (name).isVisible()) << name;
    for (const auto* name : { "SWEET", "METER VIEW", "SCOREBOARD RESET", "LEVEL MATCH", "CHARACTER" })
        EXPECT_FALSE (button (name).isVisible()) << name;
    EXPECT_FALSE (slider ("GLUE").isVisible());
    EXPECT_FALSE (editor->getCompareStrip().isVisible());

    // The same button closes the page again. One knob and the compare strip stand for the face
    // that has to come back.
    click (button ("HEADER OPTIONS"));
    EXPECT_FALSE (editor->getOptionsPage().isVisible());
    EXPECT_TRUE (slider ("GLUE").isVisible());
    EXPECT_TRUE (editor->getCompareStrip().isVisible());
    EXPECT_FALSE (editor->getFlyingHelp().isVisible()); // the help overlay stays as it was
}

// keyPressed() returns whether the key was used. False lets it travel on, so with the page closed
// Escape must not be taken.
TEST_F (BusEditorServices, EscapeClosesAnOpenOptionsPageAndIsUsedOnlyThen)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_FALSE (editor->keyPressed (escape));

    editor->toggleOptions();
    // A KeyPress compares its modifiers as well, so Escape with Shift, Ctrl or Alt is a different
    // key: it is refused, and the page must still be open after all three.
    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (modifier), 0)));
    EXPECT_TRUE (editor->isOptionsPageOpen());

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->isOptionsPageOpen());
}

TEST_F (BusEditorServices, CloseAndTheIntroductionLeaveTheOptionsPage)
{
    auto& page = editor->getOptionsPage();
    editor->toggleOptions();
    click (page.closeButton);
    EXPECT_FALSE (editor->isOptionsPageOpen());

    // The page has to be opened afresh, since CLOSE has just left it closed.
    editor->toggleOptions();
    click (page.introButton);
    EXPECT_FALSE (editor->isOptionsPageOpen());
    EXPECT_TRUE (editor->getFlyingHelp().isTouring());
}

TEST_F (BusEditorServices, OpeningWritesNothingAndTheDefaultsAreSizeXInTheOriginalColours)
{
    // Read before any choice is made. The result is empty both for no file and for a file without
    // values.
    EXPECT_TRUE (storedKeys (config, "ZARVEK BUS").getAllKeys().isEmpty());
    EXPECT_EQ (editor->getWidth(), 1408);
    EXPECT_EQ (editor->getHeight(), 680);
    EXPECT_EQ (editor->getColourSet(), 0);
    EXPECT_EQ (editor->getOptionsPage().colourSetBox.getText(), "Original");
}

TEST_F (BusEditorServices, AWindowSizeChoiceResizesAndIsStoredAsAsked)
{
    auto& page = editor->getOptionsPage();
    // The index of the button is the value stored: 0 is 1056 wide and 2 is 1760, 3/4 and 5/4 of
    // the default 1408.
    click (page.sizeButtons[2]);
    EXPECT_EQ (editor->getWidth(), 1760);
    EXPECT_EQ (editor->getHeight(), 850);
    EXPECT_TRUE (page.sizeButtons[2].getToggleState());
    EXPECT_EQ (storedKeys (config, "ZARVEK BUS")["interfaceSize"], "2");

    click (page.sizeButtons[0]);
    EXPECT_EQ (editor->getWidth(), 1056);
    EXPECT_EQ (storedKeys (config, "ZARVEK BUS")["interfaceSize"], "0");

    // A width of 1056 instead of the default 1408 shows that the choice outlives the editor that
    // made it.
    close();
    open();
    EXPECT_EQ (editor->getWidth(), 1056);
}

TEST_F (BusEditorServices, AColourSetChoiceIsShownStoredAndReadByTheNextEditor)
{
    // Item ids are the colour set plus one, as a ComboBox keeps id 0 for no selection: item 5 is
    // set 4, stored as "4". The synchronous notification reaches the listeners before the call
    // returns, so the checks need no message loop.
    editor->getOptionsPage().colourSetBox.setSelectedId (5, juce::sendNotificationSync); // Silver
    EXPECT_EQ (editor->getColourSet(), 4);
    EXPECT_EQ (storedKeys (config, "ZARVEK BUS")["colourSet"], "4");

    close();
    open();
    EXPECT_EQ (editor->getColourSet(), 4);
    EXPECT_EQ (editor->getOptionsPage().colourSetBox.getText(), "Silver");
}

// Editors of both products, and several of one, hold their files at once: no
// write may undo what another stored.
TEST_F (BusEditorServices, PreAndBusEditorsAndTwoBusEditorsKeepEachOthersSettings)
{
    EditorSettings pre ("ZARVEK PRE");
    ASSERT_TRUE (pre.setInt (EditorSettings::colourSetKey, 2));
    ASSERT_TRUE (pre.setInt (EditorSettings::interfaceSizeKey, 0));

    // Declared before its editor and therefore destroyed after it; an editor must not outlive its
    // processor.
    zarvek::VuzizaDorAudioProcessor secondProcessor;
    zarvek::VuzizaDorAudioProcessorEditor second (secondProcessor, clock.source());
    // Here the second editor stores a size, then the first stores a colour set. Had the first
    // written back everything it read at opening, the size "2" would be lost. In the same way the
    // last PRE write, colour set 3, must keep the size 0 stored earlier.
    click (second.getOptionsPage().sizeButtons[2]);
    editor->getOptionsPage().colourSetBox.setSelectedId (2, juce::sendNotificationSync); // Copper
    ASSERT_TRUE (pre.setInt (EditorSettings::colourSetKey, 3));

    const auto bus = storedKeys (config, "ZARVEK BUS");
    EXPECT_EQ (bus["interfaceSize"], "2");
    EXPECT_EQ (bus["colourSet"], "1");
    const auto preKeys = storedKeys (config, "ZARVEK PRE");
    EXPECT_EQ (preKeys["interfaceSize"], "0");
    EXPECT_EQ (preKeys["colourSet"], "3");
}

TEST_F (BusEditorServices, AStoredSizeOutsideTheThreeOpensAtTheNearestOne)
{
    // Each value goes to the end it overshoots: 7 becomes index 2 and -3 becomes index 0. The
    // requested index must be the limited one too, not the number found in the file.
    for (const auto& [stored, width] : { std::pair { 7, 1760 }, std::pair { -3, 1056 } })
    {
        reopenWithStoredSize (stored);
        EXPECT_EQ (editor->getWidth(), width) << stored;
        EXPECT_EQ (editor->getRequestedSizeIndex(), width == 1760 ? 2 : 0) << stored;
    }
}
} // namespace
