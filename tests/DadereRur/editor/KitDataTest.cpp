// What the PRE editor hands the interface kit: its captions, help and options
// page, as the product defines them.

#include "EditorFixture.h"
#include "plugins/DadereRur/editor/DesignGeometry.h"
#include "plugins/DadereRur/editor/KitData.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"
#include "ui/painting/Painters.h"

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
