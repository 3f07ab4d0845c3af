// What the 33 ms tick brings from the processor: meter ballistics, the linked
// PRE count, the match lamp, the options page and the character keys.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace
{
namespace ids = zarvek::bus::ids;
using BusEditorTimer = zarvek::test::BusEditorTest;

// A tick moves the shown peak by 0.32 of its distance to the processor's peak, upwards and
// downwards alike. The hold becomes the larger of the new shown peak and 0.985 of its old value:
// on the second tick 0.5376 wins over 0.32 x 0.985 = 0.3152, on the third the decayed hold wins.
TEST_F (BusEditorTimer, ShownPeaksFollowAThirdOfTheWayAndHoldsDecaySlowly)
{
    processor->outputPeak[1] = 1.0f;
    tick();
    EXPECT_FLOAT_EQ (editor->getOutputPeakShown()[1], 0.32f);
    EXPECT_FLOAT_EQ (editor->getOutputPeakHold()[1], 0.32f);
    tick();
    EXPECT_FLOAT_EQ (editor->getOutputPeakShown()[1], 0.5376f); // 0.32 + 0.68 x 0.32

    processor->outputPeak[1] = 0.0f;
    tick();
    EXPECT_FLOAT_EQ (editor->getOutputPeakShown()[1], 0.365568f); // 0.5376 x 0.68
    EXPECT_FLOAT_EQ (editor->getOutputPeakHold()[1], 0.529536f);  // 0.5376 x 0.985, above the shown peak
    EXPECT_EQ (editor->getOutputPeakShown()[0], 0.0f);            // the channels are apart
}

TEST_F (BusEditorTimer, TheLinkedPreCountIsCopiedAtEachTick)
{
    processor->linkedPreCount = 3;
    tick();
    EXPECT_EQ (editor->getLinkedPreCountShown(), 3);
}

TEST_F (BusEditorTimer, TheMatchButtonShowsTheMeasurementAndItsResult)
{
    auto& match = button ("LEVEL MATCH");
    setFromHost (ids::gainMatch, 1.0f);
    tick();
    EXPECT_EQ (match.getButtonText(), "MATCHING");

    // The result, the raised count and the parameter's return to 0 are all in place before the
    // tick, so a single tick sees a finished, successful measurement.
    processor->gainMatchSucceeded = true;
    processor->gainMatchCount = processor->gainMatchCount.load() + 1;
    setFromHost (ids::gainMatch, 0.0f);
    tick();
    EXPECT_EQ (match.getButtonText(), "DONE");
}

TEST_F (BusEditorTimer, TheOptionsPageFollowsQualityAndBreatheSetElsewhere)
{
    // The page is never opened here: its buttons must follow the parameters while it is hidden.
    // The plain value is the button's index, so breathe 1 lights button 1 and puts out button 0.
    auto& page = editor->getOptionsPage();
    setFromHost (ids::breathe, 1.0f);
    setFromHost (ids::realtimeQuality, 2.0f);
    tick();
    EXPECT_TRUE (page.breatheButtons[1].getToggleState());
    EXPECT_FALSE (page.breatheButtons[0].getToggleState());
    EXPECT_TRUE (page.qualityButtons[2].getToggleState());
}

TEST_F (BusEditorTimer, TheHelpStateIsTheProcessorsAndLanguagesOutOfRangeAreClamped)
{
    auto& languages = editor->getOptionsPage().languageBox;
    // Item ids are the language plus one. 9 is limited to language 3, item 4, and -1 to language
    // 0, item 1; 2 passes unchanged as item 3, which a fixed or stuck selection would fail.
    for (const auto& [language, item] : { std::pair { 9, 4 }, std::pair { -1, 1 }, std::pair { 2, 3 } })
    {
        processor->helpLanguage = language;
        tick();
        EXPECT_EQ (languages.getSelectedId(), item) << language;
    }

    // One flag in the processor has to reach three places in a tick: the overlay, the header
    // button and a property on the editor.
    processor->followHelp = true;
    tick();
    EXPECT_TRUE (editor->getFlyingHelp().isActive());
    EXPECT_TRUE (button ("HEADER HELP").getToggleState());
    EXPECT_TRUE ((bool) editor->getProperties()["zarvekHelpActive"]);
}

TEST_F (BusEditorTimer, HelpSwitchedInTheEditorIsStoredInTheProcessorForTheNextEditor)
{
    // No tick follows the click: the processor must hold the new state at once, or an editor
    // closed straight afterwards would lose it.
    click (button ("HEADER HELP"));
    EXPECT_TRUE (processor->followHelp.load());

    close();
    open();
    EXPECT_TRUE (editor->getFlyingHelp().isActive());
}
} // namespace
