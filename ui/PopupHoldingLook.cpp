/*
 * Tells the editor's focus guard to hold before a combo box list opens, leaving the stock options
 * unchanged.
 */
#include "ui/PopupHoldingLook.h"

#include "ui/KeyboardFocusGuard.h"

namespace zarvek
{
juce::PopupMenu::Options PopupHoldingLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    KeldraTextInput::holdKeyboardForPopup (box);
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
}
} // namespace zarvek
