#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
class EditorSettings;
class MetalTint;

/** The two preferences an editor keeps in its settings file, applied the same
    way by both editors. Message thread only. */

/** Clamps the colour set to 0..4, recolours the tint when it changed, selects it
    in the options page's box without notification and, when asked, stores it.
    The editor repaints afterwards. */
void chooseColourSet (MetalTint& tint, juce::ComboBox& colourSetBox, EditorSettings& settings, int index, bool store);

/** Measures the display the editor is on into fitted and gives the editor, at
    its position, the largest window size up to the requested one that fits
    (the smallest always). Returns that size's index. The request is what an
    editor stores: a larger display grows the window back. */
int fitWindowSize (juce::Component& editor, int requested, juce::Point<int>& fitted);

/** True when the editor is on screen and its display's room differs from the
    fitted size it was last given: moved to another display, it fits anew. */
bool displayRoomChanged (const juce::Component& editor, juce::Point<int> fitted);
} // namespace zarvek
