#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** Hands the keyboard focus back to the host's window when the plug-in's window
    holds it: the framework's focus is given away, and when the system's input
    focus is on the plug-in's native window (or one of its children) it moves to
    that window's parent, the host's. A component that is not on screen changes
    nothing. Message thread only. */
void returnFocusToHost (juce::Component& component);

/** Gives an open menu or box of the plug-in the keyboard. The framework
    closes the menus of a process none of whose windows holds the keyboard
    (here it counts a process as in front only then), so without this a menu
    of an editor that leaves the keyboard to the host vanishes as it opens. */
void takeFocusForPopup (juce::Component& popup);

/** After a menu, message box or dialog of the plug-in has closed: when the
    system focus is on a window of the plug-in, or on none (where it falls
    when the popup's window goes), it goes to the editor's host window. */
void returnFocusToHostAfterPopup (juce::Component& editor);
} // namespace zarvek
