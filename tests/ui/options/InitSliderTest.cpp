/*
 * Checks what zarvek::InitSlider does on a double-click: an action of its own takes the place of
 * JUCE's return to a default value, and disabling the slider or its parent blocks both. The tests
 * pass a hand-made mouse event straight to mouseDoubleClick, so they need no window or pointer.
 * The outcome is read from a call counter and from the slider's value, which is 2 before a return
 * and 5 after it.
 */
#include "support/editor/JuceEnvironment.h"
#include "ui/options/KeldraServiceButton.h"

#include <gtest/gtest.h>

namespace
{
// Builds an event with click count 2 and no drag, at position zero, with the component as both
// target and origin.
juce::MouseEvent doubleClickOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, {}, now, 2, false);
}

/** A slider at 2 that returns to 5 on a double-click, counting its own action's calls. */
struct InitSliderFixture : testing::Test
{
    InitSliderFixture()
    {
        slider.setRange (0.0, 10.0);
        slider.setValue (2.0);
        // The return value differs from the starting value, so a slider still at 2 shows that no
        // return took place.
        slider.setDoubleClickReturnValue (true, 5.0);
    }

    zarvek::InitSlider slider;
    int actions = 0;
};

TEST_F (InitSliderFixture, RunsItsOwnActionInsteadOfTheReturnValue)
{
    slider.onDoubleClick = [this] { ++actions; };
    slider.mouseDoubleClick (doubleClickOn (slider));
    EXPECT_EQ (actions, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
}

TEST_F (InitSliderFixture, WithoutAnActionBehavesAsAPlainSlider)
{
    slider.mouseDoubleClick (doubleClickOn (slider));
    EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
}

TEST_F (InitSliderFixture, IgnoresDoubleClicksWhileItOrAParentIsDisabled)
{
    slider.onDoubleClick = [this] { ++actions; };
    juce::Component parent;
    parent.addAndMakeVisible (slider);
    // The slider's own flag stays on here; in JUCE a component counts as enabled only if its
    // parents are too.
    parent.setEnabled (false);

    slider.mouseDoubleClick (doubleClickOn (slider));
    EXPECT_EQ (actions, 0);

    // With the parent enabled again, only the slider's own flag can block. The action is removed
    // as well, so this half covers the plain return to 5.
    parent.setEnabled (true);
    slider.setEnabled (false);
    slider.onDoubleClick = nullptr;
    slider.mouseDoubleClick (doubleClickOn (slider));
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.0);
}
} // namespace
