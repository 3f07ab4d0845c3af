#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** A look whose combo boxes keep the keyboard while their list is open (the
    focus guard hands it back when the list closes): without it the list of a
    guarded editor closes as it opens. The kit's combo-box looks start from it. */
struct PopupHoldingLook : juce::LookAndFeel_V4
{
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
};
} // namespace zarvek
