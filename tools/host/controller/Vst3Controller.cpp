/*
 * Makes a second edit controller beside the one the framework holds, and looks parameters up in it
 * by title or id. The constructor asks the hosted component for its controller class, has the
 * module's factory create it, then initialises it and joins the two through their connection
 * points. The destructor undoes these steps in reverse. The lookups walk the controller's own
 * parameter list on each call, so nothing is cached that could go stale.
 */
#include "tools/host/controller/Vst3Controller.h"

#include "tools/host/HostError.h"
#include "tools/host/Vst3Component.h"

#include "pluginterfaces/base/ipluginbase.h"

namespace zarvek::host
{
namespace
{
    template <typename Interface>
    Interface* ask (Steinberg::FUnknown& object, const Steinberg::TUID iid)
    {
        void* found = nullptr;
        // A successful query hands over a counted reference, so whoever keeps the result must
        // release it. An interface the object lacks gives null.
        return object.queryInterface (iid, &found) == Steinberg::kResultOk ? static_cast<Interface*> (found) : nullptr;
    }
} // namespace

// The module is loaded already (the framework hosts the processor): this only enters it
// once more, which the module counts.
Vst3Controller::Vst3Controller (juce::AudioPluginInstance& plugin, const juce::String& bundle)
    : module (juce::File::getCurrentWorkingDirectory().getChildFile (bundle))
{
    auto* component = vst3Component (plugin);
    if (component == nullptr)
        throw HostError ("the plug-in is no VST3 module whose controller could be made");

    auto* factory = module.createFactory();
    Steinberg::TUID controllerClass {};
    void* created = nullptr;
    const bool made = component->getControllerClassId (controllerClass) == Steinberg::kResultOk
                   && factory->createInstance (controllerClass, Steinberg::Vst::IEditController_iid, &created) == Steinberg::kResultOk;
    // The factory is needed for this one creation only. Releasing it before the check covers the
    // failing path as well.
    factory->release();
    if (! made)
        throw HostError ("the plug-in's edit controller cannot be made");

    controller = static_cast<Steinberg::Vst::IEditController*> (created);
    controller->initialize (nullptr);
    controllerPoint = ask<Steinberg::Vst::IConnectionPoint> (*controller, Steinberg::Vst::IConnectionPoint_iid);
    componentPoint = ask<Steinberg::Vst::IConnectionPoint> (*component, Steinberg::Vst::IConnectionPoint_iid);
    // Connection points are optional in VST3: when either side has none, the controller simply
    // runs unconnected.
    if (controllerPoint != nullptr && componentPoint != nullptr)
        controllerPoint->connect (componentPoint);
}

Vst3Controller::~Vst3Controller()
{
    // Disconnecting needs both points alive, so it precedes their release, and the controller is
    // terminated before its last release. The module member is destroyed after this body, so it
    // outlasts all these calls.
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
    // Titles must match exactly, including case. Should two parameters share a title, the first in
    // the controller's order wins.
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == Steinberg::kResultOk && fromHostText (info.title) == title)
            return info.id;
    }
    return std::nullopt;
}

std::optional<Steinberg::Vst::ParameterInfo> Vst3Controller::infoOf (Steinberg::Vst::ParamID id) const
{
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == Steinberg::kResultOk && info.id == id)
            return info;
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
