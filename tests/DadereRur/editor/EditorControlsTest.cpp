// Every control moves its parameter, and follows the parameter when the host moves it.

#include "EditorFixture.h"
#include "support/audio/HostListener.h"
#include "plugins/DadereRur/editor/ZarvekLookAndFeel.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/options/KeldraOptions.h"
#include "ui/options/KeldraServiceButton.h"

namespace
{
namespace ids = zarvek::pre::ids;

// Adds the look of the low cut track to the shared fixture, since the fill is drawn and is no
// control that could be asked.
struct PreEditorControls : zarvek::test::PreEditorTest
{
    /** Whether the LOW CUT track's fill is drawn: only while the low cut is on. */
    bool trackLit()
    {
        using Look = zarvek::DadereRurAudioProcessorEditor::ZarvekLookAndFeel;
        // A slider without the property counts as lit, so a false result proves that the editor
        // has set it.
        return slider ("LOW CUT FREQUENCY").getProperties().getWithDefault (Look::trackLitProperty, true);
    }
};

// Each row has two different values, so the host's step cannot pass on what the slider's step left
// behind. The text belongs to the second value.
const zarvek::test::SliderRoundTrip sliders[] = {
    { "INPUT", ids::input, 6.5, -3.0f, "-3.0 dB" },
    { "OUTPUT", ids::output, -12.0, 4.5f, "4.5 dB" },
    { "HEADROOM", ids::headroom, 3.0, 12.0f, "12.0 dB" },
    { "TEXTURE", ids::texture, 140.0, 25.0f, "25.0 %" },
    { "MIX", ids::mix, 40.0, 62.0f, "62 %" },
    { "LOW CUT FREQUENCY", ids::lowCutFreq, 120.0, 300.0f, "300.0 Hz" },
};

TEST_F (PreEditorControls, EachSliderSetsItsParameterAndFollowsTheHost)
{
    for (const auto& c : sliders)
        expectRoundTrip (c);
}

TEST_F (PreEditorControls, TypedValuesAreReadInTheSlidersOwnUnitsAndLimits)
{
    auto& mix = slider ("MIX");
    // Typed values are clamped to the slider's range: 250 becomes 100 and -3 becomes 0.
    EXPECT_EQ (mix.getValueFromText ("250"), 100.0);
    EXPECT_EQ (mix.getValueFromText ("-3"), 0.0);
    EXPECT_EQ (mix.getTextFromValue (62.5), "62 %"); // halves go to the even neighbour

    auto& lowCut = slider ("LOW CUT FREQUENCY");
    EXPECT_EQ (lowCut.getTextFromValue (50.0), "50.0 Hz");
    // A typed unit is accepted. The range ends at 20 and 400 Hz, so 1000 becomes 400 and 5 becomes
    // 20.
    EXPECT_EQ (lowCut.getValueFromText ("1000 Hz"), 400.0);
    EXPECT_EQ (lowCut.getValueFromText ("5"), 20.0);
}

TEST_F (PreEditorControls, AttachedTogglesSetTheirParameterAndFollowTheHost)
{
    for (const auto& [name, id] : { std::pair { "HEADER ALIVE", ids::alive }, std::pair { "GAIN MATCH", ids::gainMatch } })
        expectToggleRoundTrip (name, id);
}

TEST_F (PreEditorControls, ABadgeSelectsItsPreampAndTheBadgesFollowTheModel)
{
    click (button ("CIRCUIT", "RED"));
    // The parameter holds the badge's position counted from 0: "12" is 0, "GR" is 2 and "RED" is
    // 6. The click must reach the connection's model index without waiting for a tick.
    EXPECT_EQ (value (ids::character), 6.0f);
    EXPECT_EQ (processor->connection.modelIndex.load(), 6);

    setFromHost (ids::character, 2.0f);
    tick();
    // All eight badges are looked at, so a badge left lit from the earlier click on RED fails the
    // test too.
    for (const auto* caption : { "12", "TR", "GR", "P1", "73", "25", "RED", "4K" })
        EXPECT_EQ (button ("CIRCUIT", caption).getToggleState(), juce::String (caption) == "GR") << caption;
}

TEST_F (PreEditorControls, SlopeButtonsSelectTheSlopeAndFollowIt)
{
    click (button ("SLOPE", "BES"));
    EXPECT_EQ (value (ids::lowCutSlope), 2.0f);

    setFromHost (ids::lowCutSlope, 0.0f);
    // The editor takes over the host's value in its tick; the buttons are read after that.
    tick();
    EXPECT_TRUE (button ("SLOPE", "6").getToggleState());
    EXPECT_FALSE (button ("SLOPE", "12").getToggleState());
    EXPECT_FALSE (button ("SLOPE", "BES").getToggleState());
}

TEST_F (PreEditorControls, TheLowCutButtonSwitchesAtTheSlidersFrequencyAndShowsItsState)
{
    // Moved away from the initial 50 Hz first, so a button that switched on at the default would
    // be noticed.
    slider ("LOW CUT FREQUENCY").setValue (160.0, juce::sendNotificationSync);
    auto& lowCut = button ("LOW CUT");
    click (lowCut);
    EXPECT_EQ (value (ids::lowCutEnabled), 1.0f);
    EXPECT_NEAR (value (ids::lowCutFreq), 160.0f, 1.0e-3f);
    tick();
    EXPECT_EQ (lowCut.getButtonText(), "ON");
    EXPECT_TRUE (trackLit());

    setFromHost (ids::lowCutEnabled, 0.0f);
    tick();
    EXPECT_FALSE (lowCut.getToggleState());
    EXPECT_EQ (lowCut.getButtonText(), "OFF");
    EXPECT_FALSE (trackLit());
}

TEST_F (PreEditorControls, DoubleClickingTheFrequencyRestoresTheInitLowCut)
{
    // All three parameters are moved off their initial values, the old stepped low cut included,
    // so the double click has something to restore in each.
    setFromHost (ids::lowCutEnabled, 1.0f);
    setFromHost (ids::lowCutFreq, 220.0f);
    setFromHost (ids::lowCut, 4.0f);

    // The cast to a reference throws if the slider is of another type, which fails the test at
    // this point.
    auto& frequency = dynamic_cast<zarvek::InitSlider&> (slider ("LOW CUT FREQUENCY"));
    const auto host = zarvek::test::listenWhile (*processor, [&] { frequency.onDoubleClick(); });

    // One step for the user, three gestures for the host.
    EXPECT_EQ (host.gestures, (std::vector<std::string> { "Low Cut Enabled", "Low Cut", "Low Cut Frequency" }));
    EXPECT_EQ (value (ids::lowCutEnabled), 0.0f);
    // The stepped parameter must go back to 0 as well: a step left in it would keep showing the
    // low cut as on.
    EXPECT_EQ (value (ids::lowCut), 0.0f);
    EXPECT_NEAR (value (ids::lowCutFreq), 50.0f, 1.0e-3f);
}

// Two sets of parameters can describe the low cut: the old step, and the switch with its
// frequency. While a step is set, the controls show its frequency and leave the newer parameters
// alone.
TEST_F (PreEditorControls, AnOldSteppedLowCutShowsAsTheContinuousOneUntilTheUserTouchesIt)
{
    EXPECT_FALSE (trackLit()) << "the low cut starts off";
    setFromHost (ids::lowCut, 8.0f); // 120 Hz
    tick();
    EXPECT_EQ (button ("LOW CUT").getButtonText(), "ON");
    EXPECT_TRUE (trackLit());
    EXPECT_NEAR (slider ("LOW CUT FREQUENCY").getValue(), 120.0, 1.0e-3);
    // Shown, not written.
    EXPECT_EQ (value (ids::lowCutEnabled), 0.0f);
    EXPECT_NEAR (value (ids::lowCutFreq), 50.0f, 1.0e-3f);
    EXPECT_EQ (value (ids::lowCut), 8.0f);

    // The user's move hands over to the newer parameters: the switch goes on and the step returns
    // to 0, so the two never both apply.
    slider ("LOW CUT FREQUENCY").setValue (130.0, juce::sendNotificationSync);
    EXPECT_EQ (value (ids::lowCutEnabled), 1.0f);
    EXPECT_EQ (value (ids::lowCut), 0.0f);
}

TEST_F (PreEditorControls, KnobsTurnThroughThreeQuartersFromLowerLeftToLowerRight)
{
    for (const auto* name : { "INPUT", "OUTPUT", "HEADROOM", "TEXTURE" })
    {
        // JUCE measures these angles clockwise from the top. The start is 1.25 pi, or 225 degrees,
        // at the lower left; the end is 2.75 pi, or 495 degrees, which is 135 at the lower right.
        // The difference is 270 degrees.
        const auto rotary = slider (name).getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269910f) << name;
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393805f) << name;
        EXPECT_TRUE (rotary.stopAtEnd) << name;
    }
}

class PreEditorOpening : public zarvek::test::PreEditorTest
{
};

TEST_F (PreEditorOpening, AProjectOnRedLightsRedAndNamesItWithoutAFadeOrAParameterChange)
{
    // The model changes while no editor exists, as when a host loads a project before showing the
    // window.
    close();
    setFromHost (ids::character, 6.0f);
    const auto host = zarvek::test::listenWhile (*processor, [&] { open(); });

    // A control that wrote its starting value back while being attached would be counted here.
    EXPECT_EQ (host.parameterChanges, 0);
    EXPECT_TRUE (button ("CIRCUIT", "RED").getToggleState());
    EXPECT_FALSE (button ("CIRCUIT", "12").getToggleState());
    const auto& fade = editor->getNameCrossFade();
    // With the same preamp on both sides and the progress at its end, nothing is left to fade. A
    // fade from another model would show in previousPreamp.
    EXPECT_EQ (fade.shownPreamp, 6);
    EXPECT_EQ (fade.previousPreamp, 6);
    EXPECT_EQ (fade.fadeProgress, 1.0f);
}
} // namespace
