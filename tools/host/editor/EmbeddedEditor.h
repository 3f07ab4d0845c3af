#pragma once

#include "tools/host/controller/Vst3Controller.h"
#include "tools/host/editor/ViewFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace zarvek::host
{
/** A plug-in's editor as a DAW shows it: the plug-in's view, opened through
    the VST3 interfaces, inside a window of the host's own (a foreign parent
    to the plug-in), with a strip of the host's below it. The host's window
    holds the keyboard and forwards each key to the view (IPlugView::onKeyDown),
    keeping those the view leaves. Message thread only. */
class EmbeddedEditor : private juce::Component
{
public:
    /** Throws HostError when the plug-in has no editor view to embed. */
    EmbeddedEditor (juce::AudioPluginInstance& plugin, const juce::String& bundle);
    ~EmbeddedEditor() override;

    /** The host's window (an X window id, or a Windows HWND), the view's area in
        it and the host's own strip. */
    juce::pointer_sized_uint window();
    /** Where the host's window is on the screen, in the screen's pixels. */
    juce::Rectangle<int> screenArea() const;
    juce::Rectangle<int> editorArea() const;
    juce::Rectangle<int> hostArea() const;

    struct ParameterReading
    {
        double value; ///< normalised 0..1
        juce::String text;
    };

    /** What the plug-in's controller says of the parameter with that title. */
    std::optional<ParameterReading> parameter (const juce::String& title) const;

    /** Keys the host forwarded that the view did not use. */
    int keysLeftToHost() const noexcept { return leftToHost; }

private:
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resizeToView (int width, int height);

    Vst3Controller controller;
    Steinberg::IPlugView* view = nullptr;
    ViewFrame frame;
    juce::Rectangle<int> viewArea;
    int leftToHost = 0;
};
} // namespace zarvek::host
