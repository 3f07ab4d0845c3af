/*
 * Opens the save dialog over an editor, types and clicks into it through its window, and checks
 * which names reach the save callback. open() has the callback add to the saved list and waits for
 * the name field to get the focus; after that a test sends keys, waits for the dialog to end and
 * compares the list. A cancelled dialog adds nothing, so those tests wait for the modal state to
 * end and then settle, to give a late callback its chance.
 */
#include "DesktopFixture.h"
#include "ui/menus/KeldraSavePresetDialog.h"

namespace
{
using zarvek::test::pumpMessagesUntil;
using zarvek::test::messageOf;

using zarvek::KeldraSavePresetDialog;

/** A dialog of the PRE's or the BUS's editor, with every save recorded. */
struct SaveDialog : zarvek::test::DesktopFixture
{
    std::unique_ptr<KeldraSavePresetDialog> open (const juce::String& kind)
    {
        // The callback writes to this fixture, so the dialog must not outlive it.
        auto dialog = std::make_unique<KeldraSavePresetDialog> (editor, kind, [this] (const juce::String& name) { saved.add (name); });
        dialog->open();
        // Keys go to the component that has the focus, so typing before the field has it would
        // lose characters.
        pumpMessagesUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == field (*dialog); });
        return dialog;
    }

    static juce::TextEditor* field (KeldraSavePresetDialog& dialog) { return dialog.getTextEditor (KeldraSavePresetDialog::nameFieldName); }

    void type (KeldraSavePresetDialog& dialog, const juce::String& text)
    {
        // Key code 0 with a character is plain text to the field and matches neither return nor
        // escape.
        for (auto c : text)
            press (dialog, juce::KeyPress (0, {}, c));
    }

    juce::StringArray saved;
};

TEST_F (SaveDialog, ProposesANameForThePlugInAllSelectedSoTypingReplacesIt)
{
    auto dialog = open ("BUS");
    EXPECT_EQ (dialog->getName(), "Save BUS preset");
    EXPECT_EQ (messageOf (*dialog), "Enter a name for the current sound.");
    ASSERT_NE (field (*dialog), nullptr);
    EXPECT_EQ (field (*dialog)->getText(), "My BUS preset");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), field (*dialog));
    // "My BUS preset" has 13 characters, so 0 to 13 is the whole text and the first typed letter
    // replaces it.
    EXPECT_EQ (field (*dialog)->getHighlightedRegion(), juce::Range<int> (0, 13));

    type (*dialog, "Vox");
    EXPECT_EQ (field (*dialog)->getText(), "Vox");
}

TEST_F (SaveDialog, ReturnSavesTheTypedNameAndHandsTheKeyboardBack)
{
    auto dialog = open ("PRE");
    type (*dialog, "Warm Vocal");
    press (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessagesUntil ([&] { return ! saved.isEmpty(); });

    EXPECT_EQ (saved, juce::StringArray ({ "Warm Vocal" }));
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_FALSE (dialog->isCurrentlyModal());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    // The hand-back travels through the X server: a busy machine takes longer than the save.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return systemFocus() == host; })) << "focus is on window " << systemFocus();
}

TEST_F (SaveDialog, EscapeCancelsAndSavesNothing)
{
    auto dialog = open ("PRE");
    type (*dialog, "Nope");
    press (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessagesUntil ([&] { return ! dialog->isCurrentlyModal(); });
    settle(); // the modal callback has run

    EXPECT_TRUE (saved.isEmpty());
    EXPECT_FALSE (dialog->isVisible());
}

TEST_F (SaveDialog, SaveWithAnEmptyNamePassesTheEmptyText)
{
    auto dialog = open ("PRE");
    field (*dialog)->setText ({});
    juce::Button* saveButton = nullptr;
    for (auto* child : dialog->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "SAVE")
            saveButton = b;
    ASSERT_NE (saveButton, nullptr);
    EXPECT_FALSE (saveButton->getWantsKeyboardFocus());
    EXPECT_FALSE (saveButton->getMouseClickGrabsKeyboardFocus());

    click (*saveButton);
    pumpMessagesUntil ([&] { return ! saved.isEmpty(); });
    // One empty string is still one entry, which ends the wait above; the dialog leaves judging
    // the name to its callback.
    EXPECT_EQ (saved, juce::StringArray ({ "" }));
}

TEST_F (SaveDialog, AClickOnTheEditorWhileItIsOpenCancels)
{
    auto dialog = open ("PRE");
    // The dialog is modal, so the framework reports this click to it as an attempt to use
    // something else.
    click (editor, { 500, 400 });
    pumpMessagesUntil ([&] { return ! dialog->isCurrentlyModal(); });
    settle(); // the modal callback has run

    EXPECT_FALSE (dialog->isVisible());
    EXPECT_TRUE (saved.isEmpty());
}

TEST_F (SaveDialog, ADialogWhoseEditorHasGoneSavesNothing)
{
    auto orphanEditor = std::make_unique<juce::Component>();
    auto dialog = std::make_unique<KeldraSavePresetDialog> (*orphanEditor, "PRE", [this] (const juce::String& n) { saved.add (n); });
    dialog->open();
    pumpMessagesUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == field (*dialog); });

    // The callback and its list still exist; the loss of the editor alone must stop the save,
    // while the dialog still closes.
    orphanEditor.reset();
    press (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessagesUntil ([&] { return ! dialog->isCurrentlyModal(); });
    settle();
    EXPECT_TRUE (saved.isEmpty());
}

TEST_F (SaveDialog, ReplacingAnOpenDialogEndsItWithoutSaving)
{
    auto dialog = open ("PRE");
    // The second open() finishes before the assignment destroys the first dialog, so both exist
    // for a moment.
    dialog = open ("PRE");
    EXPECT_TRUE (dialog->isCurrentlyModal());
    settle(); // the replaced dialog's modal callback has run
    EXPECT_TRUE (saved.isEmpty());
}
} // namespace
