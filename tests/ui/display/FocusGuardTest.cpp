/*
 * Drives real windows to check which one holds the keyboard after clicks, typing, focus loss and
 * removal of the guard. GuardedEditor puts controls into the fixture's editor and then attaches
 * the guard; the HostFocusHandBack tests use the bare fixture and mostly call returnFocusToHost
 * directly. Two states matter: the framework's focused component and the X server's focused
 * window. The second changes through the server, so a test that expects a change pumps messages
 * until it arrives, while one that expects none settles first and then reads it.
 */
#include "DesktopFixture.h"
#include "platform/HostFocus.h"
#include "ui/KeyboardFocusGuard.h"
#include "ui/options/WindowSize.h"

namespace
{
using zarvek::test::pumpMessagesUntil;

/** An editor with a knob, a button and two text fields (one marked), guarded. */
struct GuardedEditor : zarvek::test::DesktopFixture
{
    // The button asks for the keyboard and the entry is marked before the guard is attached, so
    // the tests see what the guard makes of both.
    GuardedEditor()
    {
        for (auto* c : std::initializer_list<juce::Component*> { &knob, &button, &entry, &plainField })
            editor.addAndMakeVisible (c);
        knob.setBounds (50, 50, 120, 120);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        knob.setTextBoxIsEditable (true);
        button.setBounds (300, 50, 100, 40);
        entry.setBounds (50, 300, 200, 30);
        plainField.setBounds (300, 300, 200, 30);
        button.setWantsKeyboardFocus (true);
        zarvek::markAsTextEntry (entry);

        guard = std::make_unique<zarvek::KeldraTextInput> (editor);
        settle();
    }

    // The guard was given the editor, so it goes while the controls and the window still exist.
    // After a test that has already reset it, this does nothing.
    ~GuardedEditor() override { guard.reset(); }

    juce::Slider knob { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow };
    juce::TextButton button { "HEADER PRESET" };
    juce::TextEditor entry { "presetName" }, plainField { "notes" };
    std::unique_ptr<zarvek::KeldraTextInput> guard;
};

TEST_F (GuardedEditor, AClickOnAControlHandsTheKeyboardBackToTheHost)
{
    for (auto* control : std::initializer_list<juce::Component*> { &knob, &button })
    {
        // Each round starts with the focus on the editor's window; the host holds it after the
        // round before, and the check would then pass without a hand-back.
        giveSystemFocusTo (editor);
        ASSERT_EQ (systemFocus(), windowOf (editor));
        click (*control);
        EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == host; })) << control->getName();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << control->getName();
    }
}

TEST_F (GuardedEditor, AMarkedTextEntryKeepsTheKeyboardAndAnUnmarkedFieldDoesNot)
{
    click (entry);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == windowOf (editor); }));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &entry);

    click (plainField);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == host; }));
    EXPECT_NE (juce::Component::getCurrentlyFocusedComponent(), &plainField);
}

TEST_F (GuardedEditor, FocusLostInsideThePlugInGoesBackToTheHost)
{
    click (entry);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == windowOf (editor); }));

    // This drops the framework's focus alone; the X focus stays on the editor's window until the
    // guard passes it on.
    entry.giveAwayKeyboardFocus();
    EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == host; }));
}

TEST_F (GuardedEditor, FocusInAnotherWindowOfTheProcessIsLeftAlone)
{
    juce::TextEditor elsewhere;
    showAsWindow (elsewhere);

    elsewhere.grabKeyboardFocus();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return systemFocus() == windowOf (elsewhere); }));
    settle(); // the focus change has been heard, and left alone
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &elsewhere);
    EXPECT_EQ (systemFocus(), windowOf (elsewhere));
    elsewhere.removeFromDesktop();
}

TEST_F (GuardedEditor, NoControlWantsTheKeyboard)
{
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (knob.getWantsKeyboardFocus());
    EXPECT_FALSE (plainField.getWantsKeyboardFocus());
    EXPECT_TRUE (entry.getWantsKeyboardFocus());
    EXPECT_TRUE (zarvek::isTextEntry (entry.getChildComponent (0))) << "a part of a marked field counts as the field";
    EXPECT_FALSE (zarvek::isTextEntry (&knob));
    EXPECT_FALSE (zarvek::isTextEntry (nullptr));
}

TEST_F (GuardedEditor, AValueBoxHoldsTheKeyboardWhileTypedIntoThenHandsItBack)
{
    EXPECT_TRUE (knob.isTextBoxEditable());
    auto& box = *dynamic_cast<juce::Label*> (knob.getChildComponent (0));
    click (box);
    // The click opens the label's editor, which gets the system focus through the server, so both
    // are waited for before a key is sent.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box.getCurrentTextEditor() != nullptr && systemFocus() == windowOf (editor); }));
    EXPECT_TRUE (zarvek::isTextEntry (box.getCurrentTextEditor()));

    // Return commits the text. 7 lies inside the slider's default range of 0 to 10, so the value
    // becomes exactly 7.
    for (const auto key : { juce::KeyPress ('7', {}, '7'), juce::KeyPress (juce::KeyPress::returnKey) })
        press (editor, key);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return systemFocus() == host; }));
    EXPECT_DOUBLE_EQ (knob.getValue(), 7.0);
    EXPECT_EQ (box.getCurrentTextEditor(), nullptr);
}

TEST_F (GuardedEditor, RemovingTheGuardHandsTheKeyboardBack)
{
    giveSystemFocusTo (editor);
    guard.reset();
    EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == host; }));
}

TEST_F (GuardedEditor, AParentTheEditorIsPutIntoTakesNoKeyboardEither)
{
    juce::Component wrapper;
    wrapper.setWantsKeyboardFocus (true);
    wrapper.setMouseClickGrabsKeyboardFocus (true);
    // Moves the editor from the host's window into a parent that asks for the keyboard; the guard,
    // attached earlier, must react to the change of parent.
    editor.removeFromDesktop();
    wrapper.addAndMakeVisible (editor);
    settle();

    EXPECT_FALSE (wrapper.getWantsKeyboardFocus());
    EXPECT_FALSE (wrapper.getMouseClickGrabsKeyboardFocus());
    // The editor belongs to the fixture and outlives wrapper, so it is detached before wrapper is
    // destroyed.
    wrapper.removeChildComponent (&editor);
}

using HostFocusHandBack = zarvek::test::DesktopFixture;

TEST_F (HostFocusHandBack, LeavesTheSystemFocusAloneWhenThePlugInDoesNotHoldIt)
{
    giveSystemFocusTo (host);
    zarvek::returnFocusToHost (editor);
    settle();
    EXPECT_EQ (systemFocus(), host);

    // Now another window of the same process holds the focus: what counts is the editor's own
    // window, not the process.
    juce::Component other;
    showAsWindow (other);
    giveSystemFocusTo (other);
    zarvek::returnFocusToHost (editor);
    settle();
    EXPECT_EQ (systemFocus(), windowOf (other));
    other.removeFromDesktop();
}

TEST_F (HostFocusHandBack, DoesNothingForAComponentThatIsNotOnScreen)
{
    giveSystemFocusTo (editor);
    juce::Component offScreen;
    zarvek::returnFocusToHost (offScreen);
    settle();
    EXPECT_EQ (systemFocus(), windowOf (editor));
}

TEST_F (HostFocusHandBack, ATopLevelPlugInWindowHasNoHostToHandTo)
{
    juce::Component standalone;
    showAsWindow (standalone);
    // No host window surrounds this one, so the focus it holds has to stay.
    giveSystemFocusTo (standalone);

    zarvek::returnFocusToHost (standalone);
    settle();
    EXPECT_EQ (systemFocus(), windowOf (standalone));
    standalone.removeFromDesktop();
}

TEST_F (HostFocusHandBack, TheFittingWindowSizeLeavesRoomForTheHostsFrame)
{
    // The 1920 x 1080 screen of the test display, without a task bar: 24 px across and 48 px down less.
    EXPECT_EQ (zarvek::fittingWindowSize (editor), juce::Point<int> (1896, 1032));
}
} // namespace
