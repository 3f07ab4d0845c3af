/*
 * Opens the kit's menus and message boxes over the fixture's editor and answers them as a user
 * would. Menus fills a preset source with lambdas that record what they are asked to do, so a test
 * can feed a result id to handleResult, answer the box that follows and compare the recorded
 * calls. ProductMenu adds a temporary configuration home, a PATH without programs and a stub
 * processor for the manual and the legal notices. Boxes and menus come and go through the message
 * loop, so the tests pump messages before they look for one.
 */
#include "../KitProfiles.h"
#include "../StubProcessor.h"
#include "DesktopFixture.h"
#include "support/files/TemporaryConfigHome.h"
#include "support/processes/ScopedEnvironment.h"
#include "ui/menus/KeldraPresetMenu.h"
#include "ui/menus/KeldraProductMenu.h"
#include "ui/KeyboardFocusGuard.h"
#include "ui/options/KeldraOptions.h"

namespace
{
using zarvek::test::pumpMessages;
using zarvek::test::pumpMessagesUntil;
using zarvek::test::messageOf;

using zarvek::KeldraPresetMenu;
using zarvek::KeldraProductMenu;

/** The message box the kit has open, if any. */
juce::AlertWindow* openBox()
{
    // The cast gives null both when nothing is modal and when the modal component is a menu, so
    // callers can tell a box from a popup.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** Presses a button of the box, once it is open, as the user does. */
void answer (const juce::String& buttonText)
{
    zarvek::test::pumpMessagesUntil ([] { return openBox() != nullptr; });
    auto* box = openBox();
    ASSERT_NE (box, nullptr);
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
        {
            // The click is posted and closing deletes the box, which a raw pointer could not show.
            // Waiting for that keeps a later openBox() from finding this box again.
            const juce::Component::SafePointer<juce::AlertWindow> answered (box);
            button->triggerClick();
            zarvek::test::pumpMessagesUntil ([&answered] { return answered == nullptr; });
            zarvek::test::drainMessages();
            return;
        }
    FAIL() << "no button " << buttonText;
}

struct Menus : zarvek::test::DesktopFixture
{
    Menus()
    {
        editor.addAndMakeVisible (presetButton);
        presetButton.setBounds (254, 22, 99, 51);
        source.isCurrentFactoryPreset = source.isCurrentUserPreset = [] (const juce::String&) { return false; };
        source.factoryNames = { "Init PRE", "01 - Clean Reference" };
        source.applyFactoryPreset = [this] (int i) { calls.add ("factory " + juce::String (i)); };
        source.userPresetNames = [] { return juce::StringArray ({ "A", "B" }); };
        source.loadPreset = [this] (const juce::String& n) { calls.add ("load " + n); return answerOfManager; };
        source.deletePreset = [this] (const juce::String& n) { calls.add ("delete " + n); return answerOfManager; };
        settle();
    }

    ~Menus() override
    {
        // Some tests end with a failure box open, and a failed ASSERT can leave one too; it would
        // stay modal into the next test. Boxes may be stacked, so each is ended and settled before
        // the next look.
        while (auto* box = openBox())
        {
            box->exitModalState (0);
            settle();
        }
    }

    // With the two names A and B, result 10001 loads B and 10003 deletes B: the delete ids come
    // after the load ids.
    KeldraPresetMenu::Pick pick() { return { &editor, &presetButton, source, { "A", "B" }, {} }; }

    juce::TextButton presetButton { "HEADER PRESET" };
    // Attached to the editor before the constructor body adds the button, and destroyed before
    // both.
    zarvek::KeldraTextInput guard { editor };
    zarvek::PresetMenuSource source;
    // Read when a lambda runs, so a test sets it before the action; the failure box shows this
    // text as its message.
    juce::String answerOfManager;
    juce::StringArray calls;
};

TEST_F (Menus, ThePresetButtonIsLitWhileItsMenuIsOpen)
{
    KeldraPresetMenu::showFor (editor, presetButton, source, {});
    EXPECT_TRUE (pumpMessagesUntil ([this] { return popupHoldsKeyboard(); })) << "the menu holds the keyboard while it is open";
    EXPECT_TRUE (presetButton.getToggleState());

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! presetButton.getToggleState(); }));
    // Dismissing the menu picks nothing, so no preset action may have run.
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == host; })) << "and hands it back once closed";
}

TEST_F (Menus, AFailedLoadShowsTheManagersSentence)
{
    answerOfManager = "The selected preset no longer exists.";
    KeldraPresetMenu::handleResult (10001, pick());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openBox() != nullptr; }));
    auto* box = openBox();
    EXPECT_EQ (box->getName(), "Preset action failed");
    EXPECT_EQ (messageOf (*box), "The selected preset no longer exists.");
    EXPECT_EQ (calls, juce::StringArray ({ "load B" }));
}

TEST_F (Menus, DeletingAsksFirstAndCancelDeletesNothing)
{
    KeldraPresetMenu::handleResult (10003, pick()); // DELETE USER, second entry
    ASSERT_TRUE (pumpMessagesUntil ([] { return openBox() != nullptr; }));
    auto* box = openBox();
    EXPECT_EQ (box->getName(), "Delete user preset?");
    EXPECT_EQ (messageOf (*box), "B");
    answer ("Cancel");
    EXPECT_TRUE (calls.isEmpty());

    // The same pick again, now confirmed; the list was still empty, so its one entry comes from
    // this round.
    KeldraPresetMenu::handleResult (10003, pick());
    settle();
    answer ("Delete");
    EXPECT_EQ (calls, juce::StringArray ({ "delete B" }));
}

TEST_F (Menus, AFailedDeleteShowsTheManagersSentence)
{
    answerOfManager = "The selected preset could not be deleted.";

    KeldraPresetMenu::handleResult (10002, pick());
    settle();
    answer ("Delete");
    // answer() returned after the confirmation was deleted, so the box found here is the failure
    // report.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openBox() != nullptr; }));
    auto* box = openBox();
    EXPECT_EQ (box->getName(), "Preset action failed");
    EXPECT_EQ (messageOf (*box), "The selected preset could not be deleted.");
}

TEST_F (Menus, AConfirmationAnsweredAfterTheEditorWentDoesNothing)
{
    auto gone = std::make_unique<juce::Component>();
    auto p = pick();
    // Points the pick at a component that dies while the confirmation is open. The button and the
    // fixture's editor live on, so the missing component alone has to stop the delete.
    p.editor = gone.get();
    KeldraPresetMenu::handleResult (10002, p);
    settle();
    gone.reset();

    answer ("Delete");
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (Menus, TheOptionsPagesListsStayOpenInAGuardedEditor)
{
    zarvek::KeldraOptions page (zarvek::test::leanOptionsLayout(), {});
    editor.addAndMakeVisible (page);
    page.setBounds (editor.getLocalBounds());
    zarvek::configureKeyboardFocus (page);
    settle();

    click (page.colourSetBox);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return page.colourSetBox.isPopupActive() && popupHoldsKeyboard(); }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return systemFocus() == host; }));
}

/** The product menu of a user without manuals and without a document opener. */
struct ProductMenu : Menus
{
    zarvek::test::TemporaryConfigHome home;
    // No program can be found by name through this PATH, so opening a document fails even where an
    // opener is installed.
    zarvek::test::ScopedEnvironment noOpener { "PATH", "/nonexistent" };
    zarvek::test::StubProcessor processor;
};

TEST_F (ProductMenu, AMissingManualIsReportedInTheHelpLanguage)
{
    // Language 1 selects the German texts checked below; the notices test passes 3 for Spanish.
    KeldraProductMenu::perform (KeldraProductMenu::manualId, processor, 1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openBox() != nullptr; }));
    auto* box = openBox();
    EXPECT_EQ (box->getName(), "Dokumentation");
    EXPECT_EQ (messageOf (*box), juce::String::fromUTF8 ("Das PDF-Handbuch ist nicht installiert. Installiere die KELDRA-Dokumentation mit dem Installer erneut."));
}

TEST_F (ProductMenu, NoticesThatCannotBeOpenedAreReportedButStillWritten)
{
    KeldraProductMenu::perform (KeldraProductMenu::legalNoticesId, processor, 3);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openBox() != nullptr; }));
    auto* box = openBox();
    EXPECT_EQ (box->getName(), juce::String::fromUTF8 ("Documentación"));
    EXPECT_EQ (messageOf (*box), "No se pudo abrir el documento con la aplicación del sistema.");
    // The file exists although opening it failed, so writing it does not depend on the opener.
    EXPECT_TRUE (KeldraProductMenu::legalNoticesFile().existsAsFile());
}

TEST_F (ProductMenu, OpensBesideItsButtonInsideTheEditor)
{
    KeldraProductMenu::show (editor, presetButton, processor, 0);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return popupHoldsKeyboard(); }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    settle();
    EXPECT_EQ (openBox(), nullptr);
}
} // namespace
