/*
 * Shows an asynchronous warning box, first telling the focus guard of a given editor to hold.
 */
#include "ui/WarningBox.h"

#include "ui/KeyboardFocusGuard.h"

namespace zarvek
{
void showWarningBox (const juce::String& title, const juce::String& message, juce::Component* editor)
{
    if (editor != nullptr)
        KeldraTextInput::holdKeyboardForPopup (*editor);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
} // namespace zarvek
