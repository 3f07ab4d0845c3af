// What the PRE editor hands the interface kit: its captions, help and options
// page, as the product defines them.

#include "EditorFixture.h"
#include "plugins/DadereRur/editor/KitData.h"
#include "ui/FlyingHelp.h"
#include "ui/KeldraOptions.h"

namespace
{
using zarvek::pre::kitData::panelCaptions;

TEST (PreKitData, PanelCaptionsAreThePresTable)
{
    const auto& captions = panelCaptions();
    ASSERT_EQ (captions.size(), 8u);
    EXPECT_STREQ (captions[0].text, "INPUT");
    EXPECT_STREQ (captions[2].text, "PREAMP PALETTE");
    EXPECT_EQ (captions[2].area, juce::Rectangle<float> (400, 173, 256, 23));
    EXPECT_STREQ (captions[7].text, "MIX");
    EXPECT_FLOAT_EQ (captions[0].fontHeight, 18.0f);
    EXPECT_FLOAT_EQ (captions[7].fontHeight, 16.0f);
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
