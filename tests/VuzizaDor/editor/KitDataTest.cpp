// What the BUS editor hands the interface kit: its captions, help and options
// page, as the product defines them.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/editor/KitData.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace
{
TEST (BusKitData, PanelCaptionsAreTheBusTableOnThePresKnobAndMeterPlaces)
{
    const auto& captions = zarvek::bus::kitData::panelCaptions();
    ASSERT_EQ (captions.size(), 7u);
    EXPECT_STREQ (captions[0].text, "BUS DRIVE");
    EXPECT_EQ (captions[0].area, juce::Rectangle<float> (52, 159, 149, 24));
    EXPECT_EQ (captions[1].area, juce::Rectangle<float> (854, 159, 149, 24));
    EXPECT_STREQ (captions[6].text, "OUT PK / RMS");
    EXPECT_EQ (captions[5].area, juce::Rectangle<float> (187, 151, 107, 24));
    EXPECT_EQ (captions[6].area, juce::Rectangle<float> (762, 151, 107, 24));
}

using BusEditorKit = zarvek::test::BusEditorTest;

TEST_F (BusEditorKit, AliveSpeaksOfGlueAndTheBigKnobsHaveNoPeakNote)
{
    auto& help = editor->getFlyingHelp();
    EXPECT_EQ (help.helpTextFor (button ("HEADER ALIVE"), 0), "Adds movement to GLUE. Set GLUE above zero; adjust BUS ALIVE in Options.");
    EXPECT_EQ (help.helpTextFor (slider ("OUTPUT"), 0),
               "Final output trim. LEVEL MATCH can set this once against the input.\nDrag to adjust; Shift for fine control. Double-click: INIT.");
}

TEST_F (BusEditorKit, TheIntroductionBeginsAtBusDriveAndEndsWhereItsPageIsMissing)
{
    auto& help = editor->getFlyingHelp();
    help.startTour();
    ASSERT_TRUE (help.isTouring());
    EXPECT_EQ (help.getPointedTarget()->getName(), "BUS DRIVE");
    help.nextButton.triggerClick();
    zarvek::test::pumpMessagesUntil ([&help] { return help.getPointedTarget() == nullptr || help.getPointedTarget()->getName() != "BUS DRIVE"; });
    EXPECT_EQ (help.getPointedTarget()->getName(), "Connect PREs");
}

TEST_F (BusEditorKit, TheOptionsPageHoldsResetBreatheAndFourKnobs)
{
    auto& page = editor->getOptionsPage();
    // At 1408 x 680 (the default size), each design number x 4/3, halves to even.
    EXPECT_EQ (page.qualityButtons[2].getBounds(), juce::Rectangle<int> (1171, 273, 144, 59));
    EXPECT_EQ (page.resetButton.getBounds(), juce::Rectangle<int> (259, 560, 147, 59));
    EXPECT_EQ (page.breatheButtons[2].getBounds(), juce::Rectangle<int> (688, 468, 107, 59));
    EXPECT_EQ (page.preAliveKnob.getBounds(), juce::Rectangle<int> (83, 280, 155, 140));
    EXPECT_EQ (page.sweetAmountKnob.getBounds(), juce::Rectangle<int> (640, 280, 155, 140));
}
} // namespace
