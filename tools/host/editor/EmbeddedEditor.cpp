#include "tools/host/editor/EmbeddedEditor.h"

#include "tools/host/HostError.h"
#include "tools/host/Vst3Component.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <utility>

namespace zarvek::host
{
namespace
{
    // Room below the view that is the host's own: keys typed while the pointer
    // rests there arrive at the host's window and are forwarded.
    constexpr int hostStripHeight = 48;
    const juce::Colour hostStripColour { 0xff3a3d40 };

    using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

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

    juce::String fromHostText (const Steinberg::Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    juce::File moduleOf (const juce::String& bundle)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (bundle);
        return folder.getChildFile ("Contents/x86_64-linux").getChildFile (folder.getFileNameWithoutExtension() + ".so");
    }

    template <typename Interface>
    Interface* ask (Steinberg::FUnknown& object, const Steinberg::TUID iid)
    {
        void* found = nullptr;
        return object.queryInterface (iid, &found) == Steinberg::kResultOk ? static_cast<Interface*> (found) : nullptr;
    }
} // namespace

EmbeddedEditor::EmbeddedEditor (juce::AudioPluginInstance& plugin, const juce::String& bundle)
    : frame ([this] (int width, int height) { resizeToView (width, height); })
{
    auto* component = vst3Component (plugin);
    // The module is loaded already (the framework hosts the processor): this only finds it.
    if (component == nullptr || ! module.open (moduleOf (bundle).getFullPathName()))
        throw HostError ("the plug-in is no VST3 module whose editor could be embedded");

    // A controller of the host's own, connected to the hosted component, gives the view.
    auto* factoryFunction = reinterpret_cast<FactoryFunction> (module.getFunction ("GetPluginFactory"));
    auto* factory = factoryFunction != nullptr ? factoryFunction() : nullptr;
    Steinberg::TUID controllerClass {};
    void* created = nullptr;
    if (factory == nullptr || component->getControllerClassId (controllerClass) != Steinberg::kResultOk
        || factory->createInstance (controllerClass, Steinberg::Vst::IEditController_iid, &created) != Steinberg::kResultOk)
        throw HostError ("the plug-in's edit controller cannot be made");
    factory->release();

    controller = static_cast<Steinberg::Vst::IEditController*> (created);
    controller->initialize (nullptr);
    controllerPoint = ask<Steinberg::Vst::IConnectionPoint> (*controller, Steinberg::Vst::IConnectionPoint_iid);
    componentPoint = ask<Steinberg::Vst::IConnectionPoint> (*component, Steinberg::Vst::IConnectionPoint_iid);
    if (controllerPoint != nullptr && componentPoint != nullptr)
        controllerPoint->connect (componentPoint);

    view = controller->createView (Steinberg::Vst::ViewType::kEditor);
    if (view == nullptr)
        throw HostError ("the plug-in has no editor view");
    view->setFrame (&frame);

    Steinberg::ViewRect size;
    view->getSize (&size);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    resizeToView (size.getWidth(), size.getHeight());
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);

    if (view->attached (reinterpret_cast<void*> (window()), Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultOk)
        throw HostError ("the plug-in's view does not go into an X11 window");
    grabKeyboardFocus();
}

EmbeddedEditor::~EmbeddedEditor()
{
    if (view != nullptr)
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
    }
    if (controllerPoint != nullptr && componentPoint != nullptr)
        controllerPoint->disconnect (componentPoint);
    for (auto* point : { controllerPoint, componentPoint })
        if (point != nullptr)
            point->release();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
}

unsigned long EmbeddedEditor::window()
{
    return (unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle();
}

juce::Rectangle<int> EmbeddedEditor::editorArea() const
{
    return viewArea;
}

juce::Rectangle<int> EmbeddedEditor::hostArea() const
{
    return getLocalBounds().withTop (viewArea.getBottom());
}

std::optional<EmbeddedEditor::ParameterReading> EmbeddedEditor::parameter (const juce::String& title) const
{
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != Steinberg::kResultOk || fromHostText (info.title) != title)
            continue;

        const auto value = controller->getParamNormalized (info.id);
        Steinberg::Vst::String128 text {};
        controller->getParamStringByValue (info.id, value, text);
        return ParameterReading { value, fromHostText (text) };
    }
    return std::nullopt;
}

void EmbeddedEditor::paint (juce::Graphics& g)
{
    g.fillAll (hostStripColour);
}

bool EmbeddedEditor::keyPressed (const juce::KeyPress& key)
{
    const auto character = (Steinberg::char16) key.getTextCharacter();
    if (view->onKeyDown (character, hostKeyCode (key), hostModifiers (key.getModifiers())) != Steinberg::kResultTrue)
        ++leftToHost;
    return true;
}

void EmbeddedEditor::resizeToView (int width, int height)
{
    viewArea = { 0, 0, width, height };
    setSize (width, height + hostStripHeight);
}
} // namespace zarvek::host
