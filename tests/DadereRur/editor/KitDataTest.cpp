// What the PRE editor hands the interface kit: its captions, help and options
// page, as the product defines them.

#include "EditorFixture.h"
#include "plugins/DadereRur/editor/DesignGeometry.h"
#include "plugins/DadereRur/editor/KitData.h"
#include "support/HelpTextRules.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"
#include "ui/painting/Painters.h"
#include "support/TestNames.h"

#include <algorithm>
#include <vector>

namespace
{
using zarvek::pre::kitData::panelCaptions;
namespace design = zarvek::pre::design;

/** What each caption names, in design space: the controls or meters it heads. */
struct CaptionedControls
{
    const char* text;
    std::vector<design::Rect> controls;
};

/** Every caption heads what it names: its centre over their span, its top at
    most a short reach above theirs (the lower row's captions sit inside their
    controls' areas, beside the track), its bottom not below theirs; each text
    is whole at its height in the kit's caption font (drawn too wide, it would
    end in an ellipsis), and no text, as drawn centred in its area, touches another. */
TEST (PreKitData, EveryCaptionHeadsWhatItNamesAndFitsItsArea)
{
    constexpr float reachAbove = 30.0f;
    const design::Rect palette { design::preampColumns.front(), design::preampRows.front(),
                                 design::preampColumns.back() + design::preampWidth - design::preampColumns.front(),
                                 design::preampRows.back() + design::preampHeight - design::preampRows.front() };
    const std::vector<CaptionedControls> named {
        { "INPUT", { design::knobBounds[0] } },
        { "OUTPUT", { design::knobBounds[1] } },
        { "PREAMP PALETTE", { palette } },
        { "IN PEAK", { design::ledMeters[0] } },
        { "OUT PEAK", { design::ledMeters[1] } },
        { "LOW CUT", { design::lowCutButton } },
        { "SLOPE", { design::slopeButtons.begin(), design::slopeButtons.end() } },
        { "MIX", { design::mixSlider } },
    };

    const auto& captions = panelCaptions();
    ASSERT_EQ (captions.size(), named.size());
    const auto drawnText = [] (const zarvek::PanelCaption& caption)
    {
        const auto font = zarvek::makeUiFont (zarvek::uiFontSans, caption.fontHeight, juce::Font::bold);
        return caption.area.withSizeKeepingCentre (font.getStringWidthFloat (caption.text), caption.fontHeight);
    };
    for (const auto& caption : captions)
    {
        SCOPED_TRACE (caption.text);
        const auto entry = std::find_if (named.begin(), named.end(), [&caption] (const auto& n) { return juce::String (n.text) == caption.text; });
        ASSERT_NE (entry, named.end());
        auto span = entry->controls.front().toRectangle();
        for (const auto& control : entry->controls)
            span = span.getUnion (control.toRectangle());

        EXPECT_GE (caption.area.getCentreX(), span.getX());
        EXPECT_LE (caption.area.getCentreX(), span.getRight());
        EXPECT_GE (caption.area.getY(), span.getY() - reachAbove);
        EXPECT_LE (caption.area.getBottom(), span.getBottom());
        EXPECT_LE (drawnText (caption).getWidth(), caption.area.getWidth());
        for (const auto& other : captions)
            EXPECT_TRUE (&other == &caption || ! drawnText (other).intersects (drawnText (caption))) << other.text;
    }
}

using PreEditorKit = zarvek::test::PreEditorTest;

TEST_F (PreEditorKit, TheBigKnobsHelpAddsThePeakNote)
{
    auto& help = editor->getFlyingHelp();
    const juce::String peakNote = "IN PEAK / OUT PEAK: maximum channel peak; paired columns repeat the same peak, not separate L/R or RMS.";
    EXPECT_TRUE (help.helpTextFor (slider ("INPUT"), 0).contains ("\n" + peakNote + "\n"));
    EXPECT_TRUE (help.helpTextFor (slider ("OUTPUT"), 0).contains ("\n" + peakNote + "\n"));
    EXPECT_FALSE (help.helpTextFor (slider ("MIX"), 0).contains ("IN PEAK"));
    EXPECT_TRUE (help.helpTextFor (button ("HEADER ALIVE"), 0).startsWith ("Add subtle supply response"));
}

/** A control of the editor, found by its component name (and button text), and the
    help it gets in a language. */
struct HelpCase
{
    const char* name;
    const char* buttonText;
    int language;
    const char* expected;
};

class PreEditorHelp : public zarvek::test::PreEditorTest, public testing::WithParamInterface<HelpCase> {};

TEST_P (PreEditorHelp, ExplainsEachControlWithItsEntry)
{
    const auto& c = GetParam();
    EXPECT_EQ (editor->getFlyingHelp().helpTextFor (control (c.name, c.buttonText), c.language), juce::String::fromUTF8 (c.expected));
}

const HelpCase preHelpCases[] = {
    // "MIX LINK" before "MIX".
    { "HEADER MIX LINK", "", 0, "Enable shared console-load interaction in this group. Assign PREs with CONNECT; CONSOLE LOAD in BUS sets the load." },
    { "MIX", "", 0, "Blend of the processed PRE and its dry input.\nDrag to adjust; Shift for fine control. Double-click: INIT." },
    { "INPUT", "", 0,
      "Input drive into the circuit: more level produces stronger colour and saturation.\n"
      "IN PEAK / OUT PEAK: maximum channel peak; paired columns repeat the same peak, not separate L/R or RMS.\n"
      "Drag to adjust; Shift for fine control. Double-click: INIT." },
    { "GAIN MATCH", "", 1, "Misst einmal, gleicht OUTPUT an und stoppt. Audio abspielen; erneut klicken bricht ab." },
    { "CIRCUIT", "73", 1, "73: Dieses PRE-Modell wählen. Geschützte PREs behalten ihre eigene Modellwahl." },
    { "Console group", "", 0, "Assign PREs to a BUS. MODEL LINK optionally follows circuit choices; PROTECT keeps individual PRE models." },
    // The kit's own: "PRESET" before "RESET".
    { "HEADER PRESET", "", 0, "Own presets: SAVE CURRENT AS, enter a name, SAVE. Recall with LOAD USER." },
};

INSTANTIATE_TEST_SUITE_P (Controls, PreEditorHelp, testing::ValuesIn (preHelpCases),
                          [] (const testing::TestParamInfo<HelpCase>& info) { return zarvek::test::alphanumericNameOf (std::string (info.param.name) + info.param.buttonText); });

TEST (PreKitData, EveryHelpEntryAndNoteKeepsTheRules)
{
    const auto& profile = zarvek::pre::kitData::helpProfile();
    for (const auto& entry : profile.entries)
        zarvek::test::expectHelpTextRules (entry.texts, entry.keywords[0]);
    for (const auto& note : profile.notes)
        zarvek::test::expectHelpTextRules (note.texts, note.controlName);
}

TEST_F (PreEditorKit, TheIntroductionWalksInputCircuitMixLinkAndGainMatch)
{
    auto& help = editor->getFlyingHelp();
    const char* pages[] = { "INPUT", "CIRCUIT", "HEADER MIX LINK", "GAIN MATCH" };
    help.startTour();
    for (const char* page : pages)
    {
        ASSERT_TRUE (help.isTouring());
        EXPECT_EQ (help.getPointedTarget()->getName(), page);
        help.nextButton.triggerClick();
        zarvek::test::pumpMessagesUntil ([&help, page] { return ! help.isTouring() || help.getPointedTarget()->getName() != page; });
    }
    EXPECT_FALSE (help.isTouring());
}

TEST_F (PreEditorKit, TheOptionsPageHasNoResetBreatheOrKnobs)
{
    auto& page = editor->getOptionsPage();
    EXPECT_FALSE (page.resetButton.isVisible());
    EXPECT_EQ (page.breatheButtons[0].getParentComponent(), nullptr);
    EXPECT_EQ (page.preDriveKnob.getParentComponent(), nullptr);
    // At 1408 x 680 (the default size): S, X, XL from (347 + 126 i, 414, 110, 44) x 4/3.
    EXPECT_EQ (page.sizeButtons[2].getBounds(), juce::Rectangle<int> (799, 552, 147, 59));
    EXPECT_EQ (page.qualityButtons[3].getBounds(), juce::Rectangle<int> (475, 376, 147, 68));
}
} // namespace
