#include "ui/KeyboardFocusGuard.h"

#include "platform/HostFocus.h"

#include <algorithm>
#include <vector>

namespace zarvek
{
namespace
{
    const juce::Identifier textEntryProperty { "zarvekTextEntry" };
    constexpr int popupWatchIntervalMs = 50;

    void handBackToHostUnlessTextEntry (juce::Component* target, juce::Component& editor)
    {
        if (! isTextEntry (target))
            returnFocusToHost (editor);
    }

    /** The text editor a slider's value box shows while the user types a value. */
    bool isValueBoxBeingTyped (juce::Component& textEditor)
    {
        auto* box = dynamic_cast<juce::Label*> (textEditor.getParentComponent());
        auto* slider = box != nullptr ? dynamic_cast<juce::Slider*> (box->getParentComponent()) : nullptr;
        return slider != nullptr && slider->isTextBoxEditable() && box->getCurrentTextEditor() == &textEditor;
    }

    /** Every guard alive, to find the one of an editor (message thread only). */
    std::vector<KeldraTextInput*>& liveGuards()
    {
        static std::vector<KeldraTextInput*> guards;
        return guards;
    }
} // namespace

void markAsTextEntry (juce::TextEditor& field)
{
    field.getProperties().set (textEntryProperty, true);
}

bool isTextEntry (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return c->getProperties()[textEntryProperty] || isValueBoxBeingTyped (*c);
    return false;
}

void configureKeyboardFocus (juce::Component& root)
{
    const bool entry = dynamic_cast<juce::TextEditor*> (&root) != nullptr && isTextEntry (&root);
    root.setWantsKeyboardFocus (entry);
    root.setMouseClickGrabsKeyboardFocus (entry);

    for (auto* child : root.getChildren())
        configureKeyboardFocus (*child);
}

KeldraTextInput::KeldraTextInput (juce::Component& editorToGuard) : editor (editorToGuard)
{
    liveGuards().push_back (this);
    configureKeyboardFocus (editor);
    editor.addMouseListener (this, true);
    editor.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeldraTextInput::~KeldraTextInput()
{
    stopTimer();
    auto& guards = liveGuards();
    guards.erase (std::remove (guards.begin(), guards.end(), this), guards.end());
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeComponentListener (this);
    editor.removeMouseListener (this);
    returnFocusToHost (editor);
}

void KeldraTextInput::holdKeyboardForPopup (juce::Component& componentOfEditor)
{
    const auto& guards = liveGuards();
    const auto guard = std::find_if (guards.begin(), guards.end(), [&componentOfEditor] (KeldraTextInput* g)
                                     { return &g->editor == &componentOfEditor || g->editor.isParentOf (&componentOfEditor); });
    if (guard == guards.end())
        return;

    (*guard)->holdingForPopup = true;
    (*guard)->startTimer (popupWatchIntervalMs);

    // The popup is on screen once the call that opens it has returned: the
    // keyboard goes straight to its window, never through the editor's.
    juce::MessageManager::callAsync ([]
    {
        if (auto* popup = juce::Component::getCurrentlyModalComponent())
            takeFocusForPopup (*popup);
    });
}

void KeldraTextInput::timerCallback()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    stopTimer();
    holdingForPopup = false;
    if (! isTextEntry (juce::Component::getCurrentlyFocusedComponent()))
        returnFocusToHostAfterPopup (editor);
}

void KeldraTextInput::handBackUnlessTextEntry (juce::Component* target)
{
    // The click that opened a menu ends after the menu has taken the keyboard.
    if (! holdingForPopup)
        handBackToHostUnlessTextEntry (target, editor);
}

void KeldraTextInput::handBackAfterClick (const juce::MouseEvent& e)
{
    // A click on a value box opens it for typing before the click ends: the keyboard stays with it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool openedByThisClick = focused != nullptr && e.eventComponent != nullptr && e.eventComponent->isParentOf (focused);
    if (! (openedByThisClick && isTextEntry (focused)))
        handBackUnlessTextEntry (e.eventComponent);
}

void KeldraTextInput::mouseDown (const juce::MouseEvent& e)
{
    handBackAfterClick (e);
}

void KeldraTextInput::mouseUp (const juce::MouseEvent& e)
{
    handBackAfterClick (e);
}

void KeldraTextInput::globalFocusChanged (juce::Component* focused)
{
    // Focus that moved to another window of the process is not ours to move.
    if (focused != nullptr && focused != &editor && ! editor.isParentOf (focused))
        return;
    handBackUnlessTextEntry (focused);
}

void KeldraTextInput::settleAfterReparenting (juce::Component& editor)
{
    if (auto* parent = editor.getParentComponent())
    {
        parent->setWantsKeyboardFocus (false);
        parent->setMouseClickGrabsKeyboardFocus (false);
    }
    handBackToHostUnlessTextEntry (juce::Component::getCurrentlyFocusedComponent(), editor);
}

void KeldraTextInput::componentParentHierarchyChanged (juce::Component&)
{
    settleAfterReparenting (editor);

    // Some hosts set the focus only after the re-parenting has finished: look again then.
    juce::MessageManager::callAsync ([safeEditor = juce::Component::SafePointer<juce::Component> (&editor)]
    {
        if (auto* e = safeEditor.getComponent())
            settleAfterReparenting (*e);
    });
}
} // namespace zarvek
