#pragma once

#include "plugins/DadereRur/editor/DadereRurAudioProcessorEditor.h"
#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"
#include "support/FakeClock.h"
#include "support/IpcNamespace.h"
#include "support/JuceEnvironment.h"
#include "support/MessagePump.h"
#include "support/ParameterValues.h"
#include "support/TemporaryConfigHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvek::test
{
/** A PRE processor with its editor, in a configuration folder and a console
    namespace of the test's own, timed by a clock the test moves. No display is
    needed: the editor is never put on screen. */
class PreEditorTest : public testing::Test
{
protected:
    PreEditorTest() { open(); }

    void open() { editor = std::make_unique<DadereRurAudioProcessorEditor> (*processor, clock.source()); }
    void close() { editor.reset(); }

    /** The editor's child with that component name (and button text, when given). */
    template <typename Control = juce::Component>
    Control& control (const juce::String& name, const juce::String& text = {})
    {
        for (auto* child : editor->getChildren())
        {
            auto* button = dynamic_cast<juce::Button*> (child);
            if (child->getName() == name && (text.isEmpty() || (button != nullptr && button->getButtonText() == text)))
                if (auto* typed = dynamic_cast<Control*> (child))
                    return *typed;
        }
        ADD_FAILURE() << "no control " << name << " " << text;
        throw std::runtime_error ("missing control");
    }

    juce::Slider& slider (const juce::String& name) { return control<juce::Slider> (name); }
    juce::Button& button (const juce::String& name, const juce::String& text = {}) { return control<juce::Button> (name, text); }

    /** The value box a slider owns. */
    static juce::Label& valueBox (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("no value box");
    }

    float value (const char* id) { return plain (processor->parameters, id); }

    /** As the host or an automation lane sets a parameter. */
    void setFromHost (const char* id, float plainValue) { setPlain (processor->parameters, id, plainValue); }

    /** A user's click: the framework delivers it asynchronously. */
    static void click (juce::Button& b)
    {
        b.triggerClick();
        pumpMessagesUntil ([] { return true; });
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
    std::unique_ptr<DadereRurAudioProcessor> processor = std::make_unique<DadereRurAudioProcessor>();
    std::unique_ptr<DadereRurAudioProcessorEditor> editor;
};
} // namespace zarvek::test
