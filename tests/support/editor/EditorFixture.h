#pragma once

#include "support/audio/ParameterValues.h"
#include "support/console/IpcNamespace.h"
#include "support/editor/FakeClock.h"
#include "support/editor/HeaderButtonBounds.h"
#include "support/editor/JuceEnvironment.h"
#include "support/editor/MessagePump.h"
#include "support/files/TemporaryConfigHome.h"
#include "ui/options/EditorSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zarvek::test
{
/** A slider's round trip: a value the user drags to, one automation sets, and
    what the slider's value box then shows. */
struct SliderRoundTrip
{
    const char* name;
    const char* id;
    double fromEditor;
    float fromHost;
    const char* hostText;
};

/** A plug-in's processor with its editor, in a configuration folder and a
    console namespace of the test's own, timed by a clock the test moves. No
    display is needed: the editor is never put on screen. */
template <typename Processor, typename Editor>
class EditorFixture : public testing::Test
{
protected:
    EditorFixture() { open(); }

    void open() { editor = std::make_unique<Editor> (*processor, clock.source()); }
    void close() { editor.reset(); }

    /** Stores a window size in the editor's settings, as an earlier editor did, and opens a new editor. */
    void reopenWithStoredSize (int sizeIndex)
    {
        close();
        EditorSettings (Editor::settingsApplicationName).setInt (EditorSettings::interfaceSizeKey, sizeIndex);
        open();
    }

    /** The control with that component name (and button text, when given): a
        child of the parent, else the first one found further down. */
    template <typename Control = juce::Component>
    static Control& controlIn (juce::Component& parent, const juce::String& name, const juce::String& text = {})
    {
        if (auto* found = find<Control> (parent, name, text))
            return *found;
        ADD_FAILURE() << "no control " << name << " " << text;
        throw std::runtime_error ("missing control");
    }

    template <typename Control = juce::Component>
    Control& control (const juce::String& name, const juce::String& text = {})
    {
        return controlIn<Control> (*editor, name, text);
    }

    juce::Slider& slider (const juce::String& name) { return controlIn<juce::Slider> (*editor, name); }
    juce::Button& button (const juce::String& name, const juce::String& text = {}) { return controlIn<juce::Button> (*editor, name, text); }

    /** The value box a slider owns. */
    static juce::Label& valueBox (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("no value box");
    }

    /** Where a slider's value box is, in the editor. */
    static juce::Rectangle<int> valueBoxInEditor (juce::Slider& slider) { return valueBox (slider).getBounds() + slider.getPosition(); }

    float value (const char* id) { return plain (processor->parameters, id); }

    /** As the host or an automation lane sets a parameter. */
    void setFromHost (const char* id, float plainValue) { setPlain (processor->parameters, id, plainValue); }

    /** A user's click: the framework delivers it asynchronously. */
    static void click (juce::Button& b)
    {
        b.triggerClick();
        pumpMessagesUntil ([] { return true; });
    }

    /** The header buttons, named alike in both editors, sit where the kit's header puts them at that size. */
    void expectHeaderButtonsAt (int sizeIndex)
    {
        const auto& expected = headerButtonBounds[(std::size_t) sizeIndex];
        EXPECT_EQ (button ("HEADER ALIVE").getBounds(), expected.alive);
        EXPECT_EQ (button ("HEADER PRESET").getBounds(), expected.preset);
        EXPECT_EQ (button ("HEADER MIX LINK").getBounds(), expected.mixLink);
        EXPECT_EQ (button ("HEADER OPTIONS").getBounds(), expected.options);
        EXPECT_EQ (button ("HEADER HELP").getBounds(), expected.help);
        EXPECT_EQ (button ("Product information").getBounds(), expected.product);
    }

    /** The dragged value reaches the parameter; the host's value moves the slider and shows in its value box. */
    juce::Slider& expectRoundTrip (const SliderRoundTrip& c)
    {
        SCOPED_TRACE (c.name);
        auto& s = slider (c.name);
        s.setValue (c.fromEditor, juce::sendNotificationSync);
        EXPECT_NEAR (value (c.id), c.fromEditor, 1.0e-3);

        setFromHost (c.id, c.fromHost);
        EXPECT_NEAR (s.getValue(), c.fromHost, 1.0e-3);
        EXPECT_EQ (valueBox (s).getText(), c.hostText);
        return s;
    }

    /** A click flips the switch parameter; the host setting it back flips the button back. */
    void expectToggleRoundTrip (const char* name, const char* id)
    {
        SCOPED_TRACE (name);
        auto& b = button (name);
        const bool before = value (id) > 0.5f;
        click (b);
        EXPECT_EQ (value (id) > 0.5f, ! before);
        setFromHost (id, before ? 1.0f : 0.0f);
        EXPECT_EQ (b.getToggleState(), before);
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }

    void advance (double milliseconds) { clock.now += milliseconds; }

    TemporaryConfigHome config;
    ScopedIpcNamespace space;
    FakeClock clock;
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    std::unique_ptr<Editor> editor;

private:
    template <typename Control>
    static Control* find (juce::Component& parent, const juce::String& name, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            auto* button = dynamic_cast<juce::Button*> (child);
            if (child->getName() == name && (text.isEmpty() || (button != nullptr && button->getButtonText() == text)))
                if (auto* typed = dynamic_cast<Control*> (child))
                    return typed;
        }
        for (auto* child : parent.getChildren())
            if (auto* nested = find<Control> (*child, name, text))
                return nested;
        return nullptr;
    }
};
} // namespace zarvek::test
