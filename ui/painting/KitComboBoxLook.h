#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** The base of the kit's combo-box looks. Its lists keep the keyboard while
    they are open (the focus guard hands it back when they close): without
    that, the list of a guarded editor closes as it opens. */
struct KitComboBoxLook : juce::LookAndFeel_V4
{
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    int getMenuWindowFlags() override;

    /** The kit's box: a navy well with a copper rim, corner 4, and a filled arrow. */
    static void paintWell (juce::Graphics& g, int width, int height, const juce::Path& arrow, juce::Colour arrowColour);
};
} // namespace zarvek
