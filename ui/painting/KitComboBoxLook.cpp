/*
 * Tells the keyboard guard about a combo box before its list's options are handed out, and draws
 * the box itself.
 */
#include "ui/painting/KitComboBoxLook.h"

#include "ui/KeyboardFocusGuard.h"
#include "ui/painting/MenuWindows.h"
#include "ui/painting/KitColours.h"

namespace zarvek
{
juce::PopupMenu::Options KitComboBoxLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    KeldraTextInput::holdKeyboardForPopup (box);
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
}

int KitComboBoxLook::getMenuWindowFlags()
{
    return menuWindowFlags;
}

void KitComboBoxLook::paintWell (juce::Graphics& g, int width, int height, const juce::Path& arrow, juce::Colour arrowColour)
{
    const auto w = (float) width, h = (float) height;
    constexpr float corner = 4.0f;

    g.setColour (kit::boxNavy);
    g.fillRoundedRectangle (0, 0, w, h, corner);
    g.setColour (kit::copper);
    // Half a pixel in, the 1 px rim covers whole pixels; on the bounds themselves its outer half
    // would fall outside the box.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1, h - 1, corner, 1.0f);
    g.setColour (arrowColour);
    g.fillPath (arrow);
}
} // namespace zarvek
