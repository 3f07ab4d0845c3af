// The options page, help state, Escape and the editor settings file.

#include "EditorFixture.h"
#include "support/audio/HostListener.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/options/EditorSettings.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace
{
namespace ids = zarvek::pre::ids;
using zarvek::EditorSettings;
using PreEditorServices = zarvek::test::PreEditorTest;

// The path is spelled out here and lies in the test's temporary configuration folder, so a
// settings file that changes its name or place fails the tests that read it.
juce::File settingsFile (const zarvek::test::TemporaryConfigHome& config)
{
    return juce::File ((config.config() / "VIZEDIVAVAZ" / "ZARVEK PRE.settings").string());
}

/** The file's keys as a fresh reader sees them. */
juce::StringPairArray storedKeys (const zarvek::test::TemporaryConfigHome& config)
{
    // Without a readable file the array stays empty, and looking up a key then gives an empty
    // string, which matches none of the expected values.
    juce::StringPairArray keys;
    if (const auto xml = juce::parseXML (settingsFile (config)))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            keys.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
    return keys;
}

// keyPressed() returns whether the key was used. An unused Escape must return false so that it can
// be passed on, for instance to the host.
TEST_F (PreEditorServices, EscapeClosesAnOpenOptionsPageAndIsUsedOnlyThen)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_FALSE (editor->keyPressed (escape));

    click (button ("HEADER OPTIONS"));
    ASSERT_TRUE (editor->isOptionsPageOpen());
    // Escape together with a modifier is another key press, and must neither be used nor close the
    // page.
    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (modifier), 0)));
    EXPECT_TRUE (editor->isOptionsPageOpen());

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->isOptionsPageOpen());
    // The page was closed from the keyboard, so the header button has to follow although nobody
    // clicked it.
    EXPECT_FALSE (button ("HEADER OPTIONS").getToggleState());
}

// One Escape ends one thing: with help active over an open page, the first press must leave the
// page open and the second closes it.
TEST_F (PreEditorServices, EscapeEndsHoverHelpFirstThenClosesTheOptionsPage)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    auto& help = editor->getFlyingHelp();
    click (button ("HEADER OPTIONS"));
    click (button ("HEADER HELP"));
    ASSERT_TRUE (help.isActive());

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (help.isActive());
    EXPECT_FALSE (processor->followHelp.load()) << "the processor keeps the help state the editor ended";
    EXPECT_TRUE (editor->isOptionsPageOpen());

    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->isOptionsPageOpen());
}

TEST_F (PreEditorServices, EscapeEndsTheIntroduction)
{
    auto& help = editor->getFlyingHelp();
    help.startTour();
    ASSERT_TRUE (help.isTouring());
    // The introduction follows the same rule as the page: Escape with Shift is left unused and
    // changes nothing.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (help.isTouring());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (help.isTouring());
}

TEST_F (PreEditorServices, CloseAndTheIntroductionLeaveTheOptionsPage)
{
    auto& page = editor->getOptionsPage();
    click (button ("HEADER OPTIONS"));
    click (page.closeButton);
    EXPECT_FALSE (editor->isOptionsPageOpen());

    click (button ("HEADER OPTIONS"));
    // This button does two things at once: it leaves the page and starts the tour.
    click (page.introButton);
    EXPECT_FALSE (editor->isOptionsPageOpen());
    EXPECT_TRUE (editor->getFlyingHelp().isTouring());
}

TEST_F (PreEditorServices, OpeningWritesNothingAndTheDefaultsAreSizeXInTheOriginalColours)
{
    // Opening an editor must not create the file; without one, the size is index 1, 1408 pixels
    // wide, and the colour set is 0.
    EXPECT_FALSE (settingsFile (config).exists());
    EXPECT_EQ (editor->getWidth(), 1408);
    EXPECT_EQ (editor->getColourSet(), 0);
    EXPECT_EQ (editor->getOptionsPage().colourSetBox.getText(), "Original");
}

TEST_F (PreEditorServices, AWindowSizeChoiceResizesAndIsStoredAsAsked)
{
    // A button's position in the array is the size index that gets stored, so button 2 writes "2"
    // and opens 1760 by 850.
    click (editor->getOptionsPage().sizeButtons[2]);
    EXPECT_EQ (editor->getWidth(), 1760);
    EXPECT_EQ (editor->getHeight(), 850);
    EXPECT_TRUE (editor->getOptionsPage().sizeButtons[2].getToggleState());
    EXPECT_EQ (storedKeys (config)["interfaceSize"], "2");

    // A second choice must replace the stored value. Index 0 is worth checking, since it must be
    // written as "0" and not be taken for no choice.
    click (editor->getOptionsPage().sizeButtons[0]);
    EXPECT_EQ (editor->getWidth(), 1056);
    EXPECT_EQ (storedKeys (config)["interfaceSize"], "0");
}

// The stored number may come from outside the range, so it is clamped to 0 to 2: 5 opens as 2 and
// -1 as 0.
TEST_F (PreEditorServices, AStoredSizeOutsideTheThreeOpensAtTheNearestOne)
{
    for (const auto& [stored, width] : { std::pair { 5, 1760 }, std::pair { -1, 1056 } })
    {
        reopenWithStoredSize (stored);
        EXPECT_EQ (editor->getWidth(), width) << stored;
        EXPECT_EQ (editor->getRequestedSizeIndex(), width == 1760 ? 2 : 0) << stored;
    }
}

TEST_F (PreEditorServices, AColourSetChoiceIsShownStoredAndReadByTheNextEditor)
{
    auto& box = editor->getOptionsPage().colourSetBox;
    // ComboBox ids begin at 1 because JUCE keeps 0 for no selection, so id 4 is colour set 3, and
    // 3 is what the file holds.
    box.setSelectedId (4, juce::sendNotificationSync); // Champagne
    EXPECT_EQ (editor->getColourSet(), 3);
    EXPECT_EQ (box.getText(), "Champagne");
    EXPECT_EQ (storedKeys (config)["colourSet"], "3");

    close();
    open();
    EXPECT_EQ (editor->getColourSet(), 3);
    EXPECT_EQ (editor->getOptionsPage().colourSetBox.getText(), "Champagne");
}

// Two editors hold the settings file at once: each write must keep what the other stored.
TEST_F (PreEditorServices, TwoEditorsKeepEachOthersSettings)
{
    // The second editor has a processor of its own, so the settings file is what the two share. It
    // is declared after that processor and so is destroyed before it.
    zarvek::DadereRurAudioProcessor secondProcessor;
    zarvek::DadereRurAudioProcessorEditor second (secondProcessor, clock.source());

    click (second.getOptionsPage().sizeButtons[2]);
    // This editor was open before the other one stored its size. Writing back everything it knew
    // from then would lose interfaceSize.
    editor->getOptionsPage().colourSetBox.setSelectedId (2, juce::sendNotificationSync); // Copper

    const auto keys = storedKeys (config);
    EXPECT_EQ (keys["interfaceSize"], "2");
    EXPECT_EQ (keys["colourSet"], "1");
}

// The first three quality buttons are for realtime, ECO, NORMAL and HIGH; the bounce buttons start
// at index 3.
TEST_F (PreEditorServices, RealtimeEcoIsItsOwnParameterAndKeepsTheLastNormalOrHighChoice)
{
    auto& page = editor->getOptionsPage();
    click (page.qualityButtons[2]); // realtime HIGH
    EXPECT_EQ (value (ids::realtimeQuality), 1.0f);
    EXPECT_EQ (value (ids::eco), 0.0f);

    click (page.qualityButtons[0]); // realtime ECO
    EXPECT_EQ (value (ids::eco), 1.0f);
    // ECO leaves the choice of HIGH in its own parameter, so switching eco off elsewhere brings
    // HIGH back.
    EXPECT_EQ (value (ids::realtimeQuality), 1.0f);
    EXPECT_TRUE (page.qualityButtons[0].getToggleState());

    click (page.qualityButtons[1]); // realtime NORMAL
    // Choosing NORMAL has to write two parameters: eco off and the quality to 0.
    EXPECT_EQ (value (ids::eco), 0.0f);
    EXPECT_EQ (value (ids::realtimeQuality), 0.0f);

    click (page.qualityButtons[3]); // bounce ECO
    // For the bounce, ECO is value 0 of the quality parameter itself, with no separate switch as
    // in realtime.
    EXPECT_EQ (value (ids::bounceQuality), 0.0f);
    EXPECT_TRUE (page.qualityButtons[3].getToggleState());
}

TEST_F (PreEditorServices, TheProcessorOwnsTheHelpStateAndEachEditorTakesItOver)
{
    const auto host = zarvek::test::listenWhile (*processor, [&]
    {
        click (button ("HEADER HELP"));
        EXPECT_TRUE (processor->followHelp.load());
        EXPECT_TRUE (button ("HEADER HELP").getToggleState());

        // Item ids begin at 1 and languages at 0, so id 3 is language 2.
        editor->getOptionsPage().languageBox.setSelectedId (3, juce::sendNotificationSync); // FR
        EXPECT_EQ (processor->helpLanguage.load(), 2);
    });
    EXPECT_EQ (host.stateNotifications, 2); // the host marks the project changed for each

    // The help state outlives the editor in the processor, so the new editor must start with help
    // active and in the same language.
    close();
    open();
    EXPECT_TRUE (editor->getFlyingHelp().isActive());
    EXPECT_EQ (editor->getFlyingHelp().getLanguage(), 2);
    EXPECT_EQ (editor->getOptionsPage().languageBox.getSelectedId(), 3);
    EXPECT_TRUE ((bool) editor->getProperties()["zarvekHelpActive"]);
    EXPECT_EQ ((int) editor->getProperties()["zarvekHelpLanguage"], 2);

    // The host restores a project with help off: the next tick follows.
    processor->followHelp = false;
    tick();
    EXPECT_FALSE (editor->getFlyingHelp().isActive());
    EXPECT_FALSE (button ("HEADER HELP").getToggleState());
}
} // namespace
