/*
 * Tests the help bubble without a window: its placement, hover help, languages, guided tour and
 * escape key. HelpEditor joins an editor of a chosen size, an overlay that gets its time from a
 * fake clock, and the controls a test adds by name. A test switches help on, points at a control
 * or starts the tour, and then reads the bubble's bounds, title and text. Pointing and mouse
 * events are direct calls that take effect at once, whereas button clicks travel through the
 * message loop.
 */
#include "ui/KitProfiles.h"
#include "support/FakeClock.h"
#include "support/JuceEnvironment.h"
#include "support/MessagePump.h"
#include "ui/help/FlyingHelp.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::FlyingHelp;

// Event component and originator are the same, as in a real click on the component: one click, not
// dragged.
juce::MouseEvent mouseEventOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, {}, now, 1, false);
}

/** An editor of the given width with a help overlay and controls placed by the test. */
struct HelpEditor
{
    explicit HelpEditor (const zarvek::help::Profile& profile, int width = 1056, int height = 510)
        : help (editor, profile, clock.source())
    {
        editor.setSize (width, height);
        editor.addChildComponent (help);
    }

    template <typename Control>
    Control& add (const juce::String& name, juce::Rectangle<int> bounds)
    {
        // The array owns the control and hands it back as a plain Component, so the return casts
        // it to the type just created.
        auto& control = *controls.add (new Control());
        control.setName (name);
        control.setBounds (bounds);
        editor.addAndMakeVisible (control);
        return static_cast<Control&> (control);
    }

    zarvek::test::FakeClock clock;
    juce::Component editor;
    juce::OwnedArray<juce::Component> controls;
    // Last member because its initialiser uses editor and clock; it is also destroyed first, while
    // the controls still exist.
    FlyingHelp help;
};

TEST (FlyingHelpBubble, SitsAboveItsControlCentredOnIt)
{
    HelpEditor e (zarvek::test::tourProfile());
    auto& knob = e.add<juce::Slider> ("MIX", { 500, 300, 100, 100 });
    e.help.setActive (true, false);
    e.help.pointAt (&knob);

    ASSERT_TRUE (e.help.isVisible());
    EXPECT_EQ (e.help.getWidth(), 384);
    // The centre, 550, less half of the width 384 gives x = 358.
    EXPECT_EQ (e.help.getX(), 500 + 50 - 192);
    EXPECT_EQ (e.help.getBottom(), 300 - 8);
    EXPECT_EQ (e.help.getBubbleTitle(), "MIX");
}

TEST (FlyingHelpBubble, GoesBelowAControlNearTheTopAndStaysInsideTheEdges)
{
    HelpEditor e (zarvek::test::tourProfile());
    auto& topLeft = e.add<juce::TextButton> ("HEADER PRESET", { 10, 20, 99, 51 });
    auto& topRight = e.add<juce::TextButton> ("HEADER HELP", { 1000, 20, 50, 51 });
    e.help.setActive (true, false);

    // The 20 pixels above this button are too few for the bubble, so it goes below. Centring would
    // put its left edge at about 59 - 192, which is negative, so the margin of 6 wins.
    e.help.pointAt (&topLeft);
    EXPECT_EQ (e.help.getY(), 20 + 51 + 8);
    EXPECT_EQ (e.help.getX(), 6);

    // Centred on 1025, the bubble would reach 1217, past the right edge, so it ends at 1050.
    e.help.pointAt (&topRight);
    EXPECT_EQ (e.help.getRight(), 1056 - 6);
}

TEST (FlyingHelpBubble, IsPushedUpToEndAboveTheBottomEdgeButNeverAboveSix)
{
    HelpEditor e (zarvek::test::tourProfile(), 1056, 100);
    auto& knob = e.add<juce::Slider> ("INPUT", { 400, 2, 100, 60 }); // a long text: peak and slider notes
    e.help.setActive (true, false);
    e.help.pointAt (&knob);

    // Taller than 88, the bubble cannot keep 6 pixels free at both edges of an editor 100 high;
    // the top margin wins.
    EXPECT_GT (e.help.getHeight(), 100 - 12);
    EXPECT_EQ (e.help.getY(), 6);

    HelpEditor roomy (zarvek::test::tourProfile(), 1056, 510);
    // The knob spans 20 to 440, so neither side has room: below it the bubble would start at 448
    // and pass 504, so it is moved up over the knob.
    auto& low = roomy.add<juce::Slider> ("INPUT", { 400, 20, 100, 420 });
    roomy.help.setActive (true, false);
    roomy.help.pointAt (&low);
    EXPECT_EQ (roomy.help.getBottom(), 510 - 6);
}

TEST (FlyingHelpBubble, ScalesWithTheEditorButNeverShrinks)
{
    HelpEditor largest (zarvek::test::tourProfile(), 1760, 850);
    auto& knob = largest.add<juce::Slider> ("MIX", { 800, 400, 100, 100 });
    largest.help.setActive (true, false);
    largest.help.pointAt (&knob);
    EXPECT_EQ (largest.help.getWidth(), 640); // 384 x 1760 / 1056

    HelpEditor narrow (zarvek::test::tourProfile(), 800, 510);
    auto& other = narrow.add<juce::Slider> ("MIX", { 300, 300, 100, 100 });
    narrow.help.setActive (true, false);
    narrow.help.pointAt (&other);
    // 384 x 800 / 1056 would be about 291, so the base width acts as the lower limit.
    EXPECT_EQ (narrow.help.getWidth(), 384);
}

TEST (FlyingHelpHover, ClicksShowNothingWhileHoverHelpIsOff)
{
    HelpEditor e (zarvek::test::tourProfile());
    auto& knob = e.add<juce::Slider> ("MIX", { 500, 300, 100, 100 });

    e.help.mouseDown (mouseEventOn (knob));
    EXPECT_FALSE (e.help.isVisible());

    e.help.setActive (true, false);
    // The clock has not moved: a click explains at once, without the hover delay.
    e.help.mouseDown (mouseEventOn (knob));
    EXPECT_TRUE (e.help.isVisible());
    EXPECT_EQ (e.help.getPointedTarget(), &knob);
}

TEST (FlyingHelpHover, AClickInsideAControlExplainsTheControl)
{
    HelpEditor e (zarvek::test::tourProfile());
    auto& box = e.add<juce::ComboBox> ("Colour set", { 270, 476, 140, 24 });
    e.help.setActive (true, false);

    ASSERT_GT (box.getNumChildComponents(), 0);
    // The event lands on a child of the combo box, yet the target is the box itself; the bubble's
    // close button and the bare editor have none.
    e.help.mouseDown (mouseEventOn (*box.getChildComponent (0)));
    EXPECT_EQ (e.help.getPointedTarget(), &box);
    EXPECT_EQ (e.help.findHelpTarget (&e.help.closeButton), nullptr);
    EXPECT_EQ (e.help.findHelpTarget (&e.editor), nullptr);
}

TEST (FlyingHelpHover, SwitchingOffHidesTheBubbleAndReports)
{
    HelpEditor e (zarvek::test::tourProfile());
    auto& knob = e.add<juce::Slider> ("MIX", { 500, 300, 100, 100 });
    std::vector<bool> reported;
    e.help.onActiveChanged = [&reported] (bool on) { reported.push_back (on); };

    e.help.setActive (true, true);
    e.help.pointAt (&knob);
    e.help.setActive (false, true);

    EXPECT_FALSE (e.help.isVisible());
    EXPECT_EQ (e.help.getPointedTarget(), nullptr);
    // Pointing between the two calls adds no report, so the list holds just the two switches in
    // order.
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
}

TEST (FlyingHelpLanguage, RelabelsTheButtonsAndReExplainsThePointedControl)
{
    HelpEditor e (zarvek::test::tourProfile());
    auto& knob = e.add<juce::Slider> ("MIX", { 500, 300, 100, 100 });
    int reported = -1;
    e.help.onLanguageChanged = [&reported] (int language) { reported = language; };
    e.help.setActive (true, false);
    e.help.pointAt (&knob);

    // No new pointAt() follows: the open bubble must change its text by itself.
    e.help.setLanguage (2, true);
    EXPECT_EQ (reported, 2);
    EXPECT_EQ (e.help.backButton.getButtonText(), "RETOUR");
    EXPECT_EQ (e.help.nextButton.getButtonText(), "SUITE");
    EXPECT_EQ (e.help.closeButton.getButtonText(), "FERMER");
    EXPECT_EQ (e.help.getBubbleText(), juce::String::fromUTF8 ("Mélange les deux.\nGlissez pour régler ; Maj pour affiner. Double-clic : INIT."));

    // 9 is past the last language and is limited to 3, Spanish.
    e.help.setLanguage (9, false);
    EXPECT_EQ (e.help.getLanguage(), 3);
    EXPECT_EQ (e.help.nextButton.getButtonText(), "SIGUIENTE");
    EXPECT_EQ (e.help.closeButton.getButtonText(), "CERRAR");
}

struct PreTourEditor : HelpEditor
{
    PreTourEditor() : HelpEditor (zarvek::test::tourProfile())
    {
        add<juce::Slider> ("INPUT", { 52, 190, 150, 150 });
        // The title set here, not the name, appears in the tour, as "2 / 4  Circuit 12".
        add<juce::TextButton> ("CIRCUIT", { 420, 220, 60, 40 }).setTitle ("Circuit 12");
        add<juce::TextButton> ("HEADER MIX LINK", { 549, 22, 99, 51 });
        add<juce::TextButton> ("GAIN MATCH", { 800, 420, 99, 51 });
    }
};

/** Clicks as the user does: the click arrives through the message loop. */
void click (juce::Button& button)
{
    // triggerClick() only posts the click; without the pump the next check would still see the old
    // page.
    button.triggerClick();
    zarvek::test::pumpMessages (std::chrono::milliseconds (20));
}

TEST (FlyingHelpTour, WalksTheFourPagesWithNumberedTitles)
{
    PreTourEditor e;
    e.help.startTour();
    EXPECT_TRUE (e.help.isVisible());
    EXPECT_EQ (e.help.getBubbleTitle(), "1 / 4  INPUT");
    EXPECT_TRUE (e.help.nextButton.isVisible());

    // The bubble's own buttons take clicks during the tour, its empty area never does.
    bool selfClicks = true, childClicks = false;
    // The flags start as the opposite of what is expected, so one left untouched would fail its
    // check.
    e.help.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    // Back on the first page stays there; getTourPage() counts from 0 while the titles count from
    // 1.
    click (e.help.backButton);
    EXPECT_EQ (e.help.getTourPage(), 0);

    click (e.help.nextButton);
    EXPECT_EQ (e.help.getBubbleTitle(), "2 / 4  Circuit 12");
    click (e.help.nextButton);
    EXPECT_EQ (e.help.getBubbleTitle(), "3 / 4  HEADER MIX LINK");
    click (e.help.nextButton);
    EXPECT_EQ (e.help.getBubbleTitle(), "4 / 4  GAIN MATCH");

    click (e.help.nextButton);
    EXPECT_FALSE (e.help.isTouring());
    EXPECT_FALSE (e.help.isVisible());
    EXPECT_FALSE (e.help.nextButton.isVisible());
}

TEST (FlyingHelpTour, EndsWhereThePagesControlIsMissing)
{
    HelpEditor e (zarvek::test::plainProfile());
    e.add<juce::Slider> ("BUS DRIVE", { 52, 190, 150, 150 });
    e.add<juce::TextButton> ("Connect PREs", { 401, 22, 99, 51 });
    e.help.startTour();
    click (e.help.nextButton);
    EXPECT_EQ (e.help.getTourPage(), 1);

    // No control of that name was added, so the tour ends instead of pointing at nothing.
    click (e.help.nextButton); // page 2 wants "GLUE"
    EXPECT_FALSE (e.help.isTouring());
    EXPECT_FALSE (e.help.isVisible());
}

TEST (FlyingHelpTour, CloseEndsItButKeepsHoverHelpRunning)
{
    PreTourEditor e;
    e.help.setActive (true, false);
    e.help.startTour();
    click (e.help.closeButton);

    EXPECT_FALSE (e.help.isTouring());
    EXPECT_FALSE (e.help.isVisible());
    EXPECT_TRUE (e.help.isActive());
}

TEST (FlyingHelpEscape, EndsTourAndHoverHelpOnlyWithoutModifiers)
{
    PreTourEditor e;
    int offReports = 0;
    e.help.onActiveChanged = [&offReports] (bool on) { offReports += on ? 0 : 1; };
    e.help.setActive (true, false);
    e.help.startTour();

    // False leaves the key to whoever handles it next, so escape with shift, or another key, is
    // not swallowed.
    EXPECT_FALSE (e.help.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (e.help.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (e.help.isTouring());

    EXPECT_TRUE (e.help.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e.help.isTouring());
    EXPECT_FALSE (e.help.isActive());
    EXPECT_FALSE (e.help.isVisible());
    // One press ends the tour and hover help together, yet the switch-off is reported once.
    EXPECT_EQ (offReports, 1);
}
} // namespace
