#include "DesktopFixture.h"
#include "ui/KitProfiles.h"
#include "support/editor/FakeClock.h"
#include "ui/help/FlyingHelp.h"

namespace
{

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

    /** The pointer comes to rest on the knob: the window system moves it, the editor hears the move. */
    void restOnKnob()
    {
        // From elsewhere first: the framework's mouse source outlives each test's window and
        // drops a move to the point it last saw, which an earlier test may have left it at.
        moveTo ({ 1, 1 });
        moveTo (editor.getLocalPoint (&knob, knob.getLocalBounds().getCentre()));
    }

    void moveTo (juce::Point<int> inEditor)
    {
        juce::Desktop::setMousePosition (editor.localPointToGlobal (inEditor));
        x.sync();
        editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor.toFloat(), {},
                                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }

    zarvek::test::FakeClock clock;
    juce::Slider knob;
    FlyingHelp help { editor, zarvek::test::tourProfile(), clock.source() };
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
} // namespace
