// Every control moves its parameter, and follows the parameter when the host moves it.

#include "EditorFixture.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "support/audio/HostListener.h"
#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraOptions.h"

namespace
{
namespace ids = zarvek::bus::ids;
using BusEditorControls = zarvek::test::BusEditorTest;

// Drives each control from both sides: the control moves and the parameter is read, or the
// parameter moves as the host would do it, tick() lets the editor catch up and the control is
// read. Each row here names a knob, its parameter, values for the two directions and the text
// expected for the host's value. Where it matters whether the host sees a gesture, the clicks run
// inside listenWhile(), which records what reaches the host meanwhile. The meter tests write peaks
// straight into the processor in place of audio.
const zarvek::test::SliderRoundTrip knobCases[] = {
    { "BUS DRIVE", ids::drive, 35.5, 80.0f, "80.0 %" },
    { "CONSOLE LOAD", ids::load, 12.0, 99.9f, "99.9 %" },
    { "IRON", ids::iron, 140.0, 0.0f, "0.0 %" },
    { "GLUE", ids::glue, 70.0, 20.5f, "20.5 %" },
    { "OUTPUT", ids::output, -7.5, 6.0f, "6.0 dB" },
};

TEST_F (BusEditorControls, EachKnobSetsItsParameterAndFollowsTheHost)
{
    for (const auto& c : knobCases)
    {
        // The round trip hands back the knob it found by name, so the look of that same knob can
        // be checked next.
        auto& knob = expectRoundTrip (c);
        EXPECT_EQ (knob.getTooltip(), juce::String (c.name) + " - drag vertically; double-click returns to the factory value.");
        const auto rotary = knob.getRotaryParameters();
        // The two angles are 6 pi / 4 apart, a sweep of 270 degrees that leaves the gap at the
        // bottom.
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269910f) << c.name; // 5 pi / 4
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393805f) << c.name;   // 11 pi / 4
        EXPECT_TRUE (rotary.stopAtEnd) << c.name;
    }
}

TEST_F (BusEditorControls, ACharacterKeySetsTheCharacterWithoutAGestureAndTheKeysFollowTheHost)
{
    // The click happens inside the listener's span, so an empty gesture list below means that the
    // click itself made none.
    const auto host = zarvek::test::listenWhile (*processor, [&] { click (button ("CHARACTER", "IRON")); });

    EXPECT_EQ (value (ids::character), 1.0f);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_TRUE (button ("CHARACTER", "IRON").getToggleState());
    EXPECT_FALSE (button ("CHARACTER", "OPEN").getToggleState());
    EXPECT_EQ (button ("CHARACTER", "PUNCH").getTitle(), "PUNCH character");

    // Characters are stored as indices, 1 for IRON and 2 for PUNCH.
    setFromHost (ids::character, 2.0f);
    // The keys follow the parameter on the editor's tick; before it they would still show IRON.
    tick();
    EXPECT_TRUE (button ("CHARACTER", "PUNCH").getToggleState());
    EXPECT_FALSE (button ("CHARACTER", "IRON").getToggleState());
}

TEST_F (BusEditorControls, AttachedSwitchesSetTheirParameterAndFollowTheHost)
{
    const std::pair<const char*, const char*> switches[] = {
        { "SWEET", ids::sweet }, { "HEADER ALIVE", ids::alive }, { "HEADER MIX LINK", ids::mixLink }, { "LEVEL MATCH", ids::gainMatch },
    };
    for (const auto& [name, id] : switches)
        expectToggleRoundTrip (name, id);
}

TEST_F (BusEditorControls, MeterViewStepsThroughTheThreeViewsWithoutGestures)
{
    const auto host = zarvek::test::listenWhile (*processor, [&]
    {
        // The view starts at 0, so three clicks go to 1, to 2 and round to 0 again. Each value is
        // checked right after its click, as a check at the end could not tell a full round from no
        // change.
        for (const float expected : { 1.0f, 2.0f, 0.0f })
        {
            click (button ("METER VIEW"));
            EXPECT_EQ (value (ids::meterView), expected);
        }
    });
    EXPECT_TRUE (host.gestures.empty());
}

TEST_F (BusEditorControls, TheOptionsPagesKnobsAreAttachedToTheirParameters)
{
    auto& page = editor->getOptionsPage();
    const std::tuple<juce::Slider*, const char*, const char*, double> knobs[] = {
        { &page.preDriveKnob, "PRE DRIVE", ids::preDrive, 12.5 },
        { &page.preAliveKnob, "PRE ALIVE", ids::preAliveAmount, 300.0 },
        { &page.busAliveKnob, "BUS ALIVE", ids::busAliveAmount, 20.0 },
        { &page.sweetAmountKnob, "SWEET AMOUNT", ids::sweetAmount, 180.0 },
    };
    for (const auto& [knob, name, id, target] : knobs)
    {
        EXPECT_EQ (knob->getName(), name);
        // The synchronous notification carries the value to the parameter before the next line
        // reads it.
        knob->setValue (target, juce::sendNotificationSync);
        EXPECT_NEAR (value (id), target, 1.0e-3) << name;
    }
}

TEST_F (BusEditorControls, QualityAndBreatheChoicesAreHostGestures)
{
    auto& page = editor->getOptionsPage();
    const auto host = zarvek::test::listenWhile (*processor, [&]
    {
        click (page.qualityButtons[0]);  // realtime ECO
        // The buttons of both quality rows share one array. Index 4 gives bounce quality 1, so the
        // bounce choices begin at index 3.
        click (page.qualityButtons[4]);  // bounce NORMAL
        click (page.breatheButtons[2]);  // DEEP
    });

    EXPECT_EQ (processor->getRealtimeQuality(), 0);
    EXPECT_EQ (processor->getBounceQuality(), 1);
    EXPECT_EQ (value (ids::breathe), 2.0f);
    // One gesture for each click, in click order, unlike the character keys and the meter view,
    // which make none.
    EXPECT_EQ (host.gestures, (std::vector<std::string> { "Realtime Quality", "Bounce Quality", "Console Breathe" }));
    EXPECT_TRUE (page.qualityButtons[0].getToggleState());
    EXPECT_TRUE (page.breatheButtons[2].getToggleState());
}

TEST_F (BusEditorControls, TheOptionsMeterResetAsksTheProcessorOnly)
{
    processor->outputPeak[0] = 0.5f;
    // The holds are updated by the editor's ticks, so the peak has to be seen by some before there
    // is a hold to compare.
    tick (5);
    const auto hold = editor->getOutputPeakHold()[0];
    ASSERT_GT (hold, 0.0f);

    click (editor->getOptionsPage().resetButton);
    EXPECT_TRUE (processor->meterResetRequested.load());
    // No tick runs between the two readings, so exact equality is right: decay has had no chance
    // to change the value.
    EXPECT_EQ (editor->getOutputPeakHold()[0], hold); // the holds decay by themselves
}

TEST_F (BusEditorControls, TheScoreboardResetClearsBothSideMetersHoldsAtOnce)
{
    // One channel of each meter is enough to show that both pairs of holds are cleared.
    processor->inputPeak[1] = 0.8f;
    processor->outputPeak[0] = 0.5f;
    tick (5);
    ASSERT_GT (editor->getInputPeakHold()[1], 0.0f);

    click (button ("SCOREBOARD RESET"));
    // An empty initialiser makes both channels 0. No tick follows the click, so the clearing must
    // happen in the click itself.
    EXPECT_EQ (editor->getInputPeakHold(), (std::array<float, 2> {}));
    EXPECT_EQ (editor->getOutputPeakHold(), (std::array<float, 2> {}));
    EXPECT_TRUE (processor->meterResetRequested.load());
    EXPECT_EQ (button ("SCOREBOARD RESET").getTitle(), "Reset metering");
}

TEST_F (BusEditorControls, PickingAConsoleSwitchesTheBusAndTellsTheHost)
{
    auto& selector = *editor->getOptionsPage().selector;
    selector.refresh();
    const auto host = zarvek::test::listenWhile (*processor, [&]
    {
        selector.setSelectedId (zarvek::console::Selector::notConnectedId, juce::sendNotificationSync);
        // The switch may finish only when messages are handled, so the loop runs until the group
        // is 0, still inside the listener's span.
        zarvek::test::pumpMessagesUntil ([this] { return processor->connection.currentGroup() == 0; });
    });

    EXPECT_EQ (processor->connection.currentGroup(), 0u);
    // At least one, because the host may be told more than once about a single switch.
    EXPECT_GE (host.stateNotifications, 1);
}
} // namespace
