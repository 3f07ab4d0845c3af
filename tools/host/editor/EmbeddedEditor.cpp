/*
 * Shows the plug-in's view in a desktop window of the host and plays the DAW's part towards it.
 * The constructor creates the view from the host's own controller, gives it its frame, sizes and
 * opens the window, and attaches the view last, since that needs a native handle. From then on
 * size requests come back through the frame to resizeToView, and key presses go from the window to
 * the view, with the refused ones counted. Parameter readings come from the same controller that
 * made the view.
 */
#include "tools/host/editor/EmbeddedEditor.h"

#include "tools/host/HostError.h"

#include <utility>

namespace zarvek::host
{
namespace
{
    // Room below the view that is the host's own: keys typed while the pointer
    // rests there arrive at the host's window and are forwarded.
    constexpr int hostStripHeight = 48;
    const juce::Colour hostStripColour { 0xff3a3d40 };

    // The virtual key codes and modifier bits of the VST3 SDK's keycodes.h
    // (which the SDK copy the framework ships leaves out).
    enum HostKeyCode : Steinberg::int16
    {
        noVirtualKey = 0,
        backKey = 1,
        tabKey = 2,
        returnKey = 4,
        escapeKey = 6,
        spaceKey = 7,
        endKey = 9,
        homeKey = 10,
        leftKey = 11,
        upKey = 12,
        rightKey = 13,
        downKey = 14,
        deleteKey = 22
    };
    enum HostModifier : Steinberg::int16
    {
        shiftKey = 1 << 0,
        alternateKey = 1 << 1,
        commandKey = 1 << 2
    };

    // Keys outside the table, such as letters and digits, give noVirtualKey; the view recognises
    // these by the character passed beside the code.
    Steinberg::int16 hostKeyCode (const juce::KeyPress& key)
    {
        const std::pair<int, HostKeyCode> named[] = {
            { juce::KeyPress::backspaceKey, backKey }, { juce::KeyPress::tabKey, tabKey },
            { juce::KeyPress::returnKey, returnKey }, { juce::KeyPress::escapeKey, escapeKey },
            { juce::KeyPress::spaceKey, spaceKey }, { juce::KeyPress::endKey, endKey },
            { juce::KeyPress::homeKey, homeKey }, { juce::KeyPress::leftKey, leftKey },
            { juce::KeyPress::upKey, upKey }, { juce::KeyPress::rightKey, rightKey },
            { juce::KeyPress::downKey, downKey }, { juce::KeyPress::deleteKey, deleteKey } };
        for (const auto& [juceCode, hostCode] : named)
            if (key.getKeyCode() == juceCode)
                return hostCode;
        return noVirtualKey;
    }

    // Combines the held modifiers into one bit set: Shift with Command gives 1 | 4 = 5. On Linux
    // and Windows JUCE reports the Ctrl key as Command.
    Steinberg::int16 hostModifiers (const juce::ModifierKeys& modifiers)
    {
        Steinberg::int16 bits = 0;
        if (modifiers.isShiftDown())
            bits |= shiftKey;
        if (modifiers.isAltDown())
            bits |= alternateKey;
        if (modifiers.isCommandDown())
            bits |= commandKey;
        return bits;
    }
} // namespace

EmbeddedEditor::EmbeddedEditor (juce::AudioPluginInstance& plugin, const juce::String& bundle)
    : controller (plugin, bundle),
      frame ([this] (int width, int height) { resizeToView (width, height); })
{
    // A controller of the host's own, connected to the hosted component, gives the view.
    view = controller.get().createView (Steinberg::Vst::ViewType::kEditor);
    if (view == nullptr)
        throw HostError ("the plug-in has no editor view");
    // The frame is set before attaching, because a view may need it as soon as it is attached, on
    // Linux to reach the host's run loop.
    view->setFrame (&frame);

    Steinberg::ViewRect size;
    view->getSize (&size);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // The window takes the view's own size before it opens, so it does not first appear at a wrong
    // size.
    resizeToView (size.getWidth(), size.getHeight());
    // This creates the native window. Before it getPeer() is null and window() has no handle to
    // give to the view.
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);

    if (view->attached (reinterpret_cast<void*> (window()), ViewFrame::platformType()) != Steinberg::kResultOk)
        throw HostError (std::string ("the plug-in's view does not go into a window of type ") + ViewFrame::platformType());
    grabKeyboardFocus();
}

EmbeddedEditor::~EmbeddedEditor()
{
    if (view != nullptr)
    {
        // The view must leave the window while that still exists, and must forget the frame before
        // the frame member is destroyed. The release gives back the reference that createView
        // returned.
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }
}

juce::pointer_sized_uint EmbeddedEditor::window()
{
    return (juce::pointer_sized_uint) getPeer()->getNativeHandle();
}

juce::Rectangle<int> EmbeddedEditor::screenArea() const
{
    return getScreenBounds();
}

juce::Rectangle<int> EmbeddedEditor::editorArea() const
{
    return viewArea;
}

juce::Rectangle<int> EmbeddedEditor::hostArea() const
{
    // The strip is whatever lies under the view: for a view of 800 by 600 the window is 800 by
    // 648, and this gives 0, 600, 800, 48.
    return getLocalBounds().withTop (viewArea.getBottom());
}

std::optional<EmbeddedEditor::ParameterReading> EmbeddedEditor::parameter (const juce::String& title) const
{
    // The value is read afresh from the controller and its text made from that same value, so the
    // two always belong together.
    const auto id = controller.idOf (title);
    if (! id.has_value())
        return std::nullopt;
    const auto value = controller.get().getParamNormalized (*id);
    return ParameterReading { value, controller.textOf (*id, value) };
}

void EmbeddedEditor::paint (juce::Graphics& g)
{
    g.fillAll (hostStripColour);
}

bool EmbeddedEditor::keyPressed (const juce::KeyPress& key)
{
    const auto character = (Steinberg::char16) key.getTextCharacter();
    // Anything but kResultTrue, errors included, counts as a key the view left to the host.
    if (view->onKeyDown (character, hostKeyCode (key), hostModifiers (key.getModifiers())) != Steinberg::kResultTrue)
        ++leftToHost;
    // The key is reported as used even when the view refused it, so JUCE does not offer it to any
    // further handler.
    return true;
}

// Serves both the first layout and later requests from the frame. The view stays at the top left
// and the strip keeps its height whatever the view's size.
void EmbeddedEditor::resizeToView (int width, int height)
{
    viewArea = { 0, 0, width, height };
    setSize (width, height + hostStripHeight);
}
} // namespace zarvek::host
