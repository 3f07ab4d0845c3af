/*
 * Works the controls of the options page and compares the callbacks, lights and bounds that result
 * with fixed values. RecordingPage turns callbacks into lines of text, so their order and number
 * are checked together. The tests use a full layout and a lean one that has no places for the
 * reset and breathe buttons. A click only reports a wish; the lights change when the owner calls
 * syncControls. The last tests give the page a console selector, which it then owns, and tie a
 * knob to a processor's parameter.
 */
#include "ui/KitProfiles.h"
#include "ui/StubProcessor.h"
#include "console/Connection.h"
#include "support/IpcNamespace.h"
#include "support/JuceEnvironment.h"
#include "support/MessagePump.h"
#include "ui/options/KeldraOptions.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::KeldraOptions;

// JUCE's triggerClick only posts a message, so the click happens while the queue is pumped.
// Without the pumping a test would look at the result too early.
void click (juce::Button& button)
{
    button.triggerClick();
    zarvek::test::pumpMessages (std::chrono::milliseconds (10));
}

/** Every callback of the page, recorded as "name value". */
struct RecordingPage
{
    // The callbacks keep a pointer to this object, so it has to stay where it was built.
    explicit RecordingPage (const zarvek::OptionsLayout& layout) : page (layout, {})
    {
        page.onHelpLanguageChanged = [this] (int v) { heard.add ("language " + juce::String (v)); };
        page.onIntroRequested = [this] { heard.add ("intro"); };
        page.onColourSetChanged = [this] (int v) { heard.add ("colour " + juce::String (v)); };
        page.onWindowSizeChosen = [this] (int v) { heard.add ("size " + juce::String (v)); };
        page.onResetMeters = [this] { heard.add ("reset"); };
        page.onClose = [this] { heard.add ("close"); };
        page.onRealtimeQualityChanged = [this] (int v) { heard.add ("realtime " + juce::String (v)); };
        page.onBounceQualityChanged = [this] (int v) { heard.add ("bounce " + juce::String (v)); };
        page.onBreatheChanged = [this] (int v) { heard.add ("breathe " + juce::String (v)); };
        // At 1056 x 510 the scale is 1, so bounds read from this page are the design numbers
        // themselves.
        page.setSize (1056, 510);
    }

    KeldraOptions page;
    juce::StringArray heard;
};

TEST (KeldraOptions, EveryControlReportsThroughItsCallback)
{
    RecordingPage bus (zarvek::test::fullOptionsLayout());
    auto& p = bus.page;

    // Item ids are one above the reported index, because JUCE keeps id 0 for "nothing selected":
    // id 4 reports colour 3.
    p.colourSetBox.setSelectedId (4, juce::sendNotificationSync);  // Champagne
    p.languageBox.setSelectedId (4, juce::sendNotificationSync);   // ES
    click (p.introButton);
    click (p.sizeButtons[2]);
    click (p.resetButton);
    click (p.closeButton);
    // The quality buttons form one array: index 0 to 2 set the real-time quality, and from 3 on
    // they set the bounce quality. Button 5 therefore reports bounce 5 - 3 = 2.
    click (p.qualityButtons[0]);
    click (p.qualityButtons[5]);
    click (p.breatheButtons[1]);

    // Comparing the whole record also catches a callback that comes twice or out of order.
    EXPECT_EQ (bus.heard.joinIntoString (", "),
               "colour 3, language 3, intro, size 2, reset, close, realtime 0, bounce 2, breathe 1");
}

// No callback is set on this page, so each of these actions must skip the empty one instead of
// calling it.
TEST (KeldraOptions, ControlsWithoutACallbackDoNothing)
{
    KeldraOptions page (zarvek::test::fullOptionsLayout(), {});
    page.colourSetBox.setSelectedId (2, juce::sendNotificationSync);
    click (page.sizeButtons[0]);
    click (page.closeButton);
    SUCCEED();
}

TEST (KeldraOptions, ButtonsLightOnlyThroughSyncControls)
{
    RecordingPage pre (zarvek::test::leanOptionsLayout());
    auto& p = pre.page;
    // The arguments are the window size, the real-time quality and the bounce quality, which light
    // size button 1 and quality buttons 2 and 3 + 0 = 3.
    p.syncControls (1, 2, 0);

    // The click asks for size 2, but nobody answers with syncControls, so the light stays on
    // button 1.
    click (p.sizeButtons[2]);
    EXPECT_TRUE (p.sizeButtons[1].getToggleState());
    EXPECT_FALSE (p.sizeButtons[2].getToggleState());

    // The earlier lights must go out as the new ones come on: size 1 to 2, real-time button 2 to
    // 0, bounce button 3 to 3 + 1 = 4.
    p.syncControls (2, 0, 1);
    EXPECT_TRUE (p.sizeButtons[2].getToggleState());
    EXPECT_FALSE (p.sizeButtons[1].getToggleState());
    EXPECT_TRUE (p.qualityButtons[0].getToggleState());
    EXPECT_FALSE (p.qualityButtons[2].getToggleState());
    EXPECT_TRUE (p.qualityButtons[4].getToggleState());
    EXPECT_FALSE (p.qualityButtons[3].getToggleState());
    // Three arguments light breathe button 0, which a page without breathe places never shows.
    EXPECT_TRUE (p.breatheButtons[0].getToggleState());
}

TEST (KeldraOptions, ShowsResetAndBreatheOnlyWhereTheLayoutPlacesThem)
{
    RecordingPage pre (zarvek::test::leanOptionsLayout());
    EXPECT_FALSE (pre.page.resetButton.isVisible());
    EXPECT_TRUE (pre.page.resetButton.getBounds().isEmpty());
    for (auto& button : pre.page.breatheButtons)
    {
        // The breathe buttons are not even added to the page here, whereas the reset button above
        // is checked for being hidden and without bounds.
        EXPECT_EQ (button.getParentComponent(), nullptr);
        EXPECT_TRUE (button.getBounds().isEmpty());
    }

    RecordingPage bus (zarvek::test::fullOptionsLayout());
    EXPECT_TRUE (bus.page.resetButton.isVisible());
    // The breathe buttons stand 84 apart, so the third begins at x = 345 + 168 = 513.
    EXPECT_EQ (bus.page.breatheButtons[2].getBounds(), juce::Rectangle<int> (345 + 2 * 84, 345, 81, 42));
}

// A window size with the bounds expected there: the close and size buttons are taken from the lean
// page, the quality button from the full one.
struct PlaceCase
{
    int width, height;
    juce::Rectangle<int> close, preSizeXL, busRealtimeHigh;
};

class KeldraOptionsLayout : public testing::TestWithParam<PlaceCase> {};

// Each design number times width / 1056, rounded on its own.
TEST_P (KeldraOptionsLayout, ScalesTheDesignRectangles)
{
    const auto& c = GetParam();
    KeldraOptions pre (zarvek::test::leanOptionsLayout(), {}), bus (zarvek::test::fullOptionsLayout(), {});
    // Setting the size makes JUCE call resized(), which places the controls; nothing else is
    // needed before the bounds are read.
    pre.setSize (c.width, c.height);
    bus.setSize (c.width, c.height);

    EXPECT_EQ (pre.closeButton.getBounds(), c.close);
    EXPECT_EQ (pre.sizeButtons[2].getBounds(), c.preSizeXL);
    EXPECT_EQ (bus.qualityButtons[2].getBounds(), c.busRealtimeHigh);
}

// For example, at width 1408 the factor is 4/3: the close button's x of 858 becomes 1144, its
// width 110 becomes 146.67 and so 147, its height 44 becomes 58.67 and so 59. At 1760 the same
// width gives 183.33 and so 183.
INSTANTIATE_TEST_SUITE_P (WindowSizes, KeldraOptionsLayout,
                          testing::Values (PlaceCase { 1056, 510, { 858, 99, 110, 44 }, { 597, 414, 111, 45 }, { 870, 210, 108, 42 } },
                                           PlaceCase { 1408, 680, { 1144, 132, 147, 59 }, { 796, 552, 148, 60 }, { 1160, 280, 144, 56 } },
                                           PlaceCase { 1760, 850, { 1430, 165, 183, 73 }, { 995, 690, 185, 75 }, { 1450, 350, 180, 70 } }));

TEST (KeldraOptions, ClicksOnEmptyPartsReachTheEditorBeneath)
{
    juce::Component editor;
    editor.setSize (1056, 510);
    // JUCE's getComponentAt finds nothing in a component that is not visible, so the editor must
    // be shown first.
    editor.setVisible (true);
    KeldraOptions page (zarvek::test::leanOptionsLayout(), {});
    editor.addAndMakeVisible (page);
    page.setBounds (editor.getLocalBounds());

    // The page covers the whole editor, so it has to refuse hits on its bare parts. The point (20,
    // 20) has no control, while (900, 120) lies within the close button at 858, 99, 110 x 44.
    EXPECT_EQ (editor.getComponentAt (20, 20), &editor);
    EXPECT_EQ (editor.getComponentAt (900, 120), &page.closeButton);
}

TEST (KeldraOptions, ANewSelectorReplacesAndDeletesTheOldOne)
{
    // Declared before the connection, so the namespace is set up when the connection opens and is
    // given up only after it has closed.
    zarvek::test::ScopedIpcNamespace space;
    zarvek::console::Connection connection (zarvek::console::Role::pre);
    KeldraOptions page (zarvek::test::leanOptionsLayout(), {});
    page.setSize (1056, 510);

    page.setSelector (std::make_unique<zarvek::console::Selector> (connection, false, [] (std::uint64_t) {}));
    // A SafePointer turns null when its component is deleted, so the old selector can still be
    // asked about after it has been replaced.
    juce::Component::SafePointer<juce::Component> first (page.selector.get());
    // The page already had its size, so setSelector must place the newcomer itself instead of
    // waiting for the next resize.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (345, 342, 360, 36));

    page.setSelector (std::make_unique<zarvek::console::Selector> (connection, false, [] (std::uint64_t) {}));
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (page.selector->getParentComponent(), &page);
}

TEST (OptionsKnob, IsAttachedAndReturnsToTheParametersDefaultOnDoubleClick)
{
    // Declared before the page, so the parameters outlive the attachments that the page holds.
    zarvek::test::StubProcessor processor;
    KeldraOptions page (zarvek::test::fullOptionsLayout(), {});
    page.setSize (1408, 680);
    setUpOptionsKnob (page, processor.parameters, page.preDriveKnob, "PRE DRIVE", "predrive", " dB", "Drive tip.",
                      page.preDriveAttachment);
    // The knob was set up after the page got its size, so the layout is run again by hand to give
    // it its bounds and text box width.
    page.resized();

    auto& knob = page.preDriveKnob;
    EXPECT_EQ (knob.getName(), "PRE DRIVE");
    EXPECT_EQ (knob.getParentComponent(), &page);
    // The default 6.25 snaps to the 0.5 step of the range.
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 6.5);
    EXPECT_TRUE (knob.isTextBoxEditable() == false);
    EXPECT_EQ (knob.getTextBoxWidth(), 132); // 99 x 1408 / 1056
    EXPECT_EQ (knob.getTextValueSuffix(), " dB");

    // The attachment has to work both ways: half of the normalised range moves the knob to 12, and
    // moving the knob to 3 writes 3 to the parameter.
    processor.parameters.getParameter ("predrive")->setValueNotifyingHost (0.5f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0);
    knob.setValue (3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("predrive")->load(), 3.0f);

    // Setting it up again replaces the attachment.
    setUpOptionsKnob (page, processor.parameters, knob, "PRE DRIVE", "aliveamount", " %", "Alive tip.", page.preDriveAttachment);
    // The knob stood at 3. That it goes to 100 shows it now follows "aliveamount".
    processor.parameters.getParameter ("aliveamount")->setValueNotifyingHost (0.25f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 100.0);
}
} // namespace
