#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the keyboard with the host: no component of an editor takes the
    keyboard focus except text entries (the save-preset dialog's name field,
    marked as one, and a slider's editable value box while the user types into
    it), so the host's key commands keep working while the mouse is over the
    plug-in. Message thread only. */
namespace zarvek
{
/** Allows the field to hold the keyboard focus. */
void markAsTextEntry (juce::TextEditor& field);

/** True when the nearest text editor at or above the component is marked, or
    is the one a slider's editable value box opens for typing. */
bool isTextEntry (juce::Component* component);

/** No component at or below the root wants or grabs the keyboard focus, apart
    from marked text entries. Value boxes stay as their editor made them: an
    editable one takes the keyboard while it is typed into. */
void configureKeyboardFocus (juce::Component& root);

/** Hands the keyboard back to the host after every click, focus change or
    re-parenting of the editor that would leave it inside the plug-in without
    a text entry to hold it. Each editor owns one, made after all its children. */
class KeldraTextInput : private juce::MouseListener,
                        private juce::FocusChangeListener,
                        private juce::ComponentListener,
                        private juce::Timer
{
public:
    explicit KeldraTextInput (juce::Component& editor);
    ~KeldraTextInput() override;

    /** Before a menu or message box of the editor opens: its window keeps the
        keyboard while it is open (menus close at once otherwise, see
        takeFocusForPopup), and the guard hands it back once every menu and box
        has closed. Does nothing for a component of an unguarded editor. */
    static void holdKeyboardForPopup (juce::Component& componentOfEditor);

private:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void globalFocusChanged (juce::Component* focused) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    /** The parent must not take the keyboard either; focus that landed on
        something other than a text entry goes back to the host. */
    static void settleAfterReparenting (juce::Component& editor);

    void handBackUnlessTextEntry (juce::Component* target);
    void handBackAfterClick (const juce::MouseEvent& e);
    void timerCallback() override;

    juce::Component& editor;
    bool holdingForPopup = false;

    JUCE_DECLARE_NON_COPYABLE (KeldraTextInput)
};
} // namespace zarvek
