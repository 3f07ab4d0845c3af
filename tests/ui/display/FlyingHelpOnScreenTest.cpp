#include "support/FakeClock.h"
#include "DesktopFixture.h"
#include "ui/FlyingHelp.h"

namespace
{
using zarvek::test::pumpMessages;
using zarvek::test::pumpMessagesUntil;

using zarvek::FlyingHelp;

/** The help overlay in an editor on screen, with a knob and its own clock. */
struct HelpOnScreen : zarvek::test::DesktopFixture
{
    HelpOnScreen()
    {
        knob.setName ("MIX");
        knob.setBounds (500, 300, 100, 100);
        editor.addAndMakeVisible (knob);
        editor.addChildComponent (help);
        settle();
    }

    /** The pointer rests on the knob: the window system moves it, the editor hears the move. */
    void restOnKnob()
    {
        const auto centre = knob.getScreenBounds().getCentre();
        juce::Desktop::setMousePosition (centre);
        x.sync();
        auto* peer = editor.getPeer();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                editor.getLocalPoint (&knob, knob.getLocalBounds().getCentre()).toFloat(), {},
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }

    zarvek::test::FakeClock clock;
    juce::Slider knob;
    FlyingHelp help { editor, true, clock.source() };
};

TEST_F (HelpOnScreen, AKnobIsExplainedAfterTheMouseRestsOnItFor400Ms)
{
    help.setActive (true, false);
    restOnKnob();

    clock.now += 399.0;
    help.timerCallback();
    EXPECT_FALSE (help.isVisible());

    clock.now += 1.0;
    help.timerCallback();
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.getPointedTarget(), &knob);
}

TEST_F (HelpOnScreen, HoverHelpOffShowsNothingHowEverLongTheMouseRests)
{
    restOnKnob();
    clock.now += 5000.0;
    help.timerCallback();
    EXPECT_FALSE (help.isVisible());
}

TEST_F (HelpOnScreen, EscapeAtTheEditorEndsTheTourAndHoverHelp)
{
    bool reportedOff = false;
    help.onActiveChanged = [&reportedOff] (bool on) { reportedOff = ! on; };
    help.setActive (true, false);
    restOnKnob();
    clock.now += 400.0;
    help.timerCallback();
    ASSERT_TRUE (help.isVisible());

    // The overlay never holds the keyboard; the key arrives at the editor's window.
    EXPECT_TRUE (press (editor, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (help.isActive());
    EXPECT_FALSE (help.isVisible());
    EXPECT_TRUE (reportedOff);
}

TEST_F (HelpOnScreen, WithNothingToEndEscapeStaysTheEditors)
{
    EXPECT_FALSE (press (editor, juce::KeyPress (juce::KeyPress::escapeKey)));
    help.setActive (true, false);
    EXPECT_FALSE (press (editor, juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_TRUE (help.isActive());
}
} // namespace
