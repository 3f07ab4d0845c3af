/*
 * Applies an editor's colour set and window size. The room that fitWindowSize measures goes to the
 * caller, who passes it to displayRoomChanged later, so a move to another display shows up as a
 * difference.
 */
#include "ui/options/EditorPreferences.h"

#include "ui/options/EditorSettings.h"
#include "ui/painting/MetalTint.h"
#include "ui/options/WindowSize.h"

namespace zarvek
{
void chooseColourSet (MetalTint& tint, juce::ComboBox& colourSetBox, EditorSettings& settings, int index, bool store)
{
    const int c = juce::jlimit (0, MetalTint::colourSetCount - 1, index);
    if (c != tint.getColourSet())
        tint.setColourSet (c);
    // Item ids start at 1 because a combo box uses 0 for no selection: set 4 is item 5.
    colourSetBox.setSelectedId (c + 1, juce::dontSendNotification);
    if (store)
        settings.setInt (EditorSettings::colourSetKey, c);
}

int fitWindowSize (juce::Component& editor, int requested, juce::Point<int>& fitted)
{
    fitted = fittingWindowSize (editor);
    const int k = largestFittingSizeIndex (requested, fitted);
    const auto size = windowSizes[(std::size_t) k];
    editor.setBounds (editor.getX(), editor.getY(), size.x, size.y);
    return k;
}

bool displayRoomChanged (const juce::Component& editor, juce::Point<int> fitted)
{
    return editor.getPeer() != nullptr && fittingWindowSize (editor) != fitted;
}
} // namespace zarvek
