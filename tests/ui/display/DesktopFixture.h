#pragma once

#include "support/editor/JuceEnvironment.h"
#include "support/editor/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/editor/XServerProbe.h"

#include <gtest/gtest.h>

namespace zarvek::test
{
/** An alert window's message: its accessible description is its title, ". " and the message. */
inline juce::String messageOf (const juce::AlertWindow& box)
{
    return box.getDescription().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
}

/** A host's window (a plain X window, none of the framework's) with a plug-in
    editor inside it, as a host embeds one, and a connection of our own to ask
    the X server about focus. */
struct DesktopFixture : testing::Test
{
    DesktopFixture()
    {
        editor.setSize (1056, 510);
        editor.setVisible (true);
        editor.addToDesktop (0, (void*) (juce::pointer_sized_uint) host);
        settle();
    }

    ~DesktopFixture() override
    {
        editor.removeFromDesktop();
        settle();
    }

    static unsigned long windowOf (juce::Component& component)
    {
        return (unsigned long) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
    }

    unsigned long systemFocus() { return x.inputFocus(); }

    /** Puts the component on the screen as a window of its own. */
    void showAsWindow (juce::Component& component)
    {
        component.setSize (300, 200);
        component.addToDesktop (0);
        component.setVisible (true);
        settle();
    }

    void giveSystemFocusTo (juce::Component& component) { giveSystemFocusTo (windowOf (component)); }

    /** Gives a window the system's focus, as a window manager does; a window
        that is not mapped yet refuses it, so this asks until it has it. */
    void giveSystemFocusTo (unsigned long window)
    {
        pumpMessagesUntil ([this, window]
        {
            x.setInputFocus (window);
            return systemFocus() == window;
        });
        settle();
    }

    /** Lets the server handle every request so far and the message loop run
        what is waiting; whatever comes later is waited for by its condition. */
    void settle()
    {
        x.sync();
        drainMessages();
    }

    /** An open menu, list or box (each is modal while open) whose window (its
        own, or the editor's it opens inside) holds the keyboard. */
    bool popupHoldsKeyboard()
    {
        auto* popup = juce::Component::getCurrentlyModalComponent();
        return popup != nullptr && popup->getPeer() != nullptr && systemFocus() == windowOf (*popup);
    }

    /** A left click at a point of the component, through its window as the user makes it. */
    void click (juce::Component& component, juce::Point<int> where)
    {
        auto* peer = component.getPeer();
        const auto position = peer->getComponent().getLocalPoint (&component, where).toFloat();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressed = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (source, position, pressed, juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer->handleMouseEvent (source, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, time + 50);
        settle();
    }

    void click (juce::Component& component) { click (component, component.getLocalBounds().getCentre()); }

    /** A key press arriving at the window that holds the component. */
    bool press (juce::Component& component, const juce::KeyPress& key)
    {
        const bool used = component.getPeer()->handleKeyPress (key);
        settle();
        return used;
    }

    XServerProbe x;
    const unsigned long host = x.createWindow (1200, 700);
    juce::Component editor { "editor" };
};
} // namespace zarvek::test
