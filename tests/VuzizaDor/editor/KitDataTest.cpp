// What the BUS editor hands the interface kit: its captions, help and options
// page, as the product defines them.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/editor/KitData.h"
#include "support/HelpTextRules.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"
#include "support/TestNames.h"

namespace
{
TEST (BusKitData, PanelCaptionsAreTheBusTableOnThePresKnobAndMeterPlaces)
{
    // The size is asserted, not just expected, because the lines below index up to 6. The texts
    // are C strings, so they need EXPECT_STREQ; EXPECT_EQ would compare addresses.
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

// Both texts are compared whole, so a note appended to either, such as one about peaks, fails the
// test. Language 0 is English.
TEST_F (BusEditorKit, AliveSpeaksOfGlueAndTheBigKnobsHaveNoPeakNote)
{
    auto& help = editor->getFlyingHelp();
    EXPECT_EQ (help.helpTextFor (button ("HEADER ALIVE"), 0), "Adds movement to GLUE. Set GLUE above zero; adjust BUS ALIVE in Options.");
    EXPECT_EQ (help.helpTextFor (slider ("OUTPUT"), 0),
               "Final output trim. LEVEL MATCH can set this once against the input.\nDrag to adjust; Shift for fine control. Double-click: INIT.");
}

/** A control of the editor, found by its component name (and button text), and the
    help it gets in a language. */
struct HelpCase
{
    // The component name; several controls may share one, as the CHARACTER keys do.
    const char* name;
    // Tells controls of the same name apart by their caption, as in CHARACTER with IRON. Left
    // empty where the name is enough.
    const char* buttonText;
    int language;
    // A std::string and not a C string, because most cases append the shared slider note when the
    // table is built. It holds UTF-8, which the test converts before comparing.
    std::string expected;
};

// Joins the editor fixture with a parameter, so each case runs as a test of its own with a fresh
// fixture.
class BusEditorHelp : public zarvek::test::BusEditorTest, public testing::WithParamInterface<HelpCase> {};

TEST_P (BusEditorHelp, ExplainsEachControlWithItsEntry)
{
    const auto& c = GetParam();
    EXPECT_EQ (editor->getFlyingHelp().helpTextFor (control (c.name, c.buttonText), c.language), juce::String::fromUTF8 (c.expected.c_str()));
}

// Must stay above the table: globals of one source file are initialised in order of definition,
// and the table's entries concatenate this string.
const std::string sliderNote = "\nDrag to adjust; Shift for fine control. Double-click: INIT.";
// Many of these names contain the keyword of another entry: "PRE ALIVE" holds "ALIVE", and
// "PRESET" holds "RESET". Such a case fails if the shorter keyword wins, so the set guards the
// order of the help entries. One case uses language 3, Spanish, to show that the language is
// passed through.
const HelpCase busHelpCases[] = {
    // "PRE ALIVE" and "BUS ALIVE" before "ALIVE", "PRE DRIVE" before "DRIVE".
    { "PRE ALIVE", "", 0, "Dose supply response and stereo movement in connected PREs. Enable ALIVE in those PREs. INIT 150%." + sliderNote },
    { "BUS ALIVE", "", 0, "BUS variation. Requires ALIVE on and GLUE above zero. INIT 100%." + sliderNote },
    { "PRE DRIVE", "", 0, "Drives connected PREs with inverse output compensation. 0 dB is neutral." + sliderNote },
    { "BUS DRIVE", "", 0, "Input drive into the circuit: more level produces stronger colour and saturation." + sliderNote },
    // "CHARACTER" before "IRON", whose name the buttons' titles hold.
    { "CHARACTER", "IRON", 0, "OPEN: headroom. IRON: transformer weight. PUNCH: faster envelope. The IRON knob separately sets its amount." },
    { "IRON", "", 0, "Amount of transformer character; separate from the IRON character button." + sliderNote },
    { "LEVEL MATCH", "", 3, "Mide una vez, ajusta OUTPUT y termina. Reproduce audio; otro clic cancela." },
    { "Console A/B", "", 0, "Compare original and processed across this BUS and its connected PREs. Other groups stay unchanged." },
    // The kit's own: "PRESET" before "RESET", "RESET" before "METER".
    { "HEADER PRESET", "", 0, "Own presets: SAVE CURRENT AS, enter a name, SAVE. Recall with LOAD USER." },
    { "SCOREBOARD RESET", "", 0, "Clear peak holds and accumulated loudness history." },
    { "METER VIEW", "", 0, "Switch the meter display between level, loudness and stereo image." },
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, and each must be
// unique. The caption is added for that reason: another CHARACTER key could join the table without
// a clash.
INSTANTIATE_TEST_SUITE_P (Controls, BusEditorHelp, testing::ValuesIn (busHelpCases),
                          [] (const testing::TestParamInfo<HelpCase>& info) { return zarvek::test::alphanumericNameOf (std::string (info.param.name) + info.param.buttonText); });

// Goes through the profile itself and not the cases above, so an entry added later is held to the
// rules without a new test.
TEST (BusKitData, EveryHelpEntryKeepsTheRules)
{
    for (const auto& entry : zarvek::bus::kitData::helpProfile().entries)
        zarvek::test::expectHelpTextRules (entry.texts, entry.keywords[0]);
}

TEST_F (BusEditorKit, TheIntroductionBeginsAtBusDriveAndEndsWhereItsPageIsMissing)
{
    auto& help = editor->getFlyingHelp();
    help.startTour();
    ASSERT_TRUE (help.isTouring());
    EXPECT_EQ (help.getPointedTarget()->getName(), "BUS DRIVE");
    // triggerClick() only posts the click, so messages have to be pumped before the tour moves on.
    // The wait also ends when no target is left; that check comes first, as the name can't be read
    // from a null target.
    help.nextButton.triggerClick();
    zarvek::test::pumpMessagesUntil ([&help] { return help.getPointedTarget() == nullptr || help.getPointedTarget()->getName() != "BUS DRIVE"; });
    EXPECT_EQ (help.getPointedTarget()->getName(), "Connect PREs");
}

TEST_F (BusEditorKit, TheOptionsPageHoldsResetBreatheAndFourKnobs)
{
    // Bounds are relative to the parent, and the page is laid out without being opened.
    auto& page = editor->getOptionsPage();
    // At 1408 x 680 (the default size), each design number x 4/3, halves to even.
    EXPECT_EQ (page.qualityButtons[2].getBounds(), juce::Rectangle<int> (1171, 273, 144, 59));
    // The position and the size are rounded separately: a design width of 110 gives 146.67 and so
    // 147, a height of 44 gives 58.67 and so 59, while a y of 420 gives exactly 560.
    EXPECT_EQ (page.resetButton.getBounds(), juce::Rectangle<int> (259, 560, 147, 59));
    EXPECT_EQ (page.breatheButtons[2].getBounds(), juce::Rectangle<int> (688, 468, 107, 59));
    EXPECT_EQ (page.preAliveKnob.getBounds(), juce::Rectangle<int> (83, 280, 155, 140));
    EXPECT_EQ (page.sweetAmountKnob.getBounds(), juce::Rectangle<int> (640, 280, 155, 140));
}
} // namespace
