#include "tools/host/controller/Vst3Controller.h"

#include "tools/host/HostError.h"
#include "tools/host/Vst3Component.h"

#include "pluginterfaces/base/ipluginbase.h"

namespace zarvek::host
{
namespace
{
    using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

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

Vst3Controller::Vst3Controller (juce::AudioPluginInstance& plugin, const juce::String& bundle)
{
    auto* component = vst3Component (plugin);
    // The module is loaded already (the framework hosts the processor): this only finds it.
    if (component == nullptr || ! module.open (moduleOf (bundle).getFullPathName()))
        throw HostError ("the plug-in is no VST3 module whose controller could be made");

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
}

Vst3Controller::~Vst3Controller()
{
    if (controllerPoint != nullptr && componentPoint != nullptr)
        controllerPoint->disconnect (componentPoint);
    for (auto* point : { controllerPoint, componentPoint })
        if (point != nullptr)
            point->release();
    controller->setComponentHandler (nullptr);
    controller->terminate();
    controller->release();
}

std::optional<Steinberg::Vst::ParamID> Vst3Controller::idOf (const juce::String& title) const
{
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == Steinberg::kResultOk && fromHostText (info.title) == title)
            return info.id;
    }
    return std::nullopt;
}

juce::String Vst3Controller::textOf (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) const
{
    Steinberg::Vst::String128 text {};
    controller->getParamStringByValue (id, value, text);
    return fromHostText (text);
}
} // namespace zarvek::host
