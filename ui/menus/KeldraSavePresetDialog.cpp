/*
 * Asks for a preset name in a modal window and hands it to a callback. Buttons, keys, closing and
 * outside clicks all end the modal state with a save or cancel result, which reaches finish()
 * through the modal callback. finish() reads the name, gives the keyboard back, hides the window
 * and saves last.
 */
#include "ui/menus/KeldraSavePresetDialog.h"

#include "platform/HostFocus.h"
#include "ui/KeyboardFocusGuard.h"

namespace zarvek
{
KeldraSavePresetDialog::KeldraSavePresetDialog (juce::Component& parentComponent, const juce::String& kind,
                                                std::function<void (const juce::String&)> saveAction)
    : juce::AlertWindow ("Save " + kind + " preset", "Enter a name for the current sound.", juce::MessageBoxIconType::NoIcon,
                         &parentComponent),
      parent (&parentComponent),
      onSave (std::move (saveAction))
{
    addTextEditor (nameFieldName, "My " + kind + " preset", "Preset name");
    if (auto* field = getTextEditor (nameFieldName))
    {
        markAsTextEntry (*field);
        // Return and Escape are caught at the field, which holds the keyboard, and give the same
        // results as the two buttons.
        field->onReturnKey = [this] { exitModalState (saveResult); };
        field->onEscapeKey = [this] { exitModalState (cancelResult); };
    }

    addButton ("SAVE", saveResult);
    addButton ("CANCEL", cancelResult);

    // Clicking a button must not take the keyboard from the name field.
    setWantsKeyboardFocus (false);
    // Has to follow the addButton() calls, because it reaches the buttons through the list of
    // children.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            button->setWantsKeyboardFocus (false);
            button->setMouseClickGrabsKeyboardFocus (false);
        }
}

KeldraSavePresetDialog::~KeldraSavePresetDialog()
{
    // The modal callback runs later, when its safe pointer is already null, so destroying an open
    // dialog saves nothing. The argument false also finds the dialog beneath another modal window.
    if (isCurrentlyModal (false))
        exitModalState (cancelResult);
}

void KeldraSavePresetDialog::open()
{
    const juce::Component::SafePointer<KeldraSavePresetDialog> safe (this);
    // The last argument, false, keeps JUCE from deleting the dialog on dismissal, since the editor
    // owns it.
    enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
                                                                {
                                                                    if (safe != nullptr)
                                                                        safe->finish (result);
                                                                }),
                     false);

    // The window takes the keyboard only once it is on screen: select the name then.
    juce::MessageManager::callAsync ([safe]
    {
        // By now the dialog may be deleted, dismissed or covered by another modal window, and must
        // not take the keyboard.
        if (safe == nullptr || juce::Component::getCurrentlyModalComponent() != safe.getComponent())
            return;
        if (auto* field = safe->getTextEditor (nameFieldName))
        {
            field->selectAll();
            field->grabKeyboardFocus();
        }
    });
}

void KeldraSavePresetDialog::userTriedToCloseWindow()
{
    exitModalState (cancelResult);
}

void KeldraSavePresetDialog::inputAttemptWhenModal()
{
    // Replaces JUCE's default reaction, which plays an alert sound and brings the window to the
    // front.
    exitModalState (cancelResult);
}

void KeldraSavePresetDialog::finish (int result)
{
    const auto name = getTextEditorContents (nameFieldName);
    auto* editor = parent.getComponent();

    // While the dialog still holds the keyboard it can pass it to the host's
    // window; once hidden, the system would put it anywhere.
    if (editor != nullptr)
        returnFocusToHostAfterPopup (*editor);
    setVisible (false);

    if (editor == nullptr)
        return;
    returnFocusToHost (*editor);
    // Comes after hiding and the return of focus, so whatever the callback shows does not compete
    // with this dialog.
    if (result == saveResult && onSave)
        onSave (name);
}
} // namespace zarvek
