/*
 * Reports a plug-in's units and program lists as JSON, working on the VST3 interfaces directly.
 * runPrograms opens the module, takes its factory, creates and initialises the component and then
 * the controller, connects the two, and asks the controller's IUnitInfo for the contents of the
 * report. It then disconnects and terminates both before printing.
 */
#include "ProgramList.h"

#include "HostError.h"
#include "Vst3Module.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <iostream>

namespace zarvek::host
{
namespace
{
    using namespace Steinberg;

    /** The host a plug-in meets in initialize: a name, and no objects of its own. Lives
        for the whole command, so its reference count is not kept. */
    class HostApplication : public Vst::IHostApplication
    {
    public:
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            // A constant: the name's text outlives every call (a converted temporary would
            // be gone before the copy read it).
            static constexpr char16_t hostName[] = u"zarvek-host";
            // The range includes the closing zero, so 12 characters go into the 128 that name
            // holds.
            std::copy (std::begin (hostName), std::end (hostName), name);
            return kResultOk;
        }

        tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
        {
            *object = nullptr;
            return kNotImplemented;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
            {
                *object = this;
                return kResultOk;
            }
            *object = nullptr;
            return kNoInterface;
        }

        // A fixed count: the object lives on the stack of runPrograms and must never delete
        // itself, so queryInterface hands out its address without counting.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    /** The factory's first audio effect, as a host takes it. */
    IPtr<Vst::IComponent> createComponent (IPluginFactory& factory)
    {
        // Passes over classes of other categories, and also over an effect that cannot be created,
        // before giving up. owned takes over the reference that createInstance returns, without
        // adding one.
        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info;
            if (factory.getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                continue;

            Vst::IComponent* component = nullptr;
            if (factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk)
                return owned (component);
        }
        throw HostError ("the factory makes no audio effect");
    }

    // The component names the class of its controller, and the same factory creates it. An effect
    // that names no separate controller class ends in the error.
    IPtr<Vst::IEditController> createController (IPluginFactory& factory, Vst::IComponent& component)
    {
        TUID controllerId {};
        Vst::IEditController* controller = nullptr;
        if (component.getControllerClassId (controllerId) != kResultOk
            || factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk)
            throw HostError ("the effect has no controller of its own");
        return owned (controller);
    }

    // A unit that gives no information is left out, whereas describeProgramLists stops with an
    // error when a list gives none.
    nlohmann::json describeUnits (Vst::IUnitInfo& units)
    {
        auto list = nlohmann::json::array();
        for (int32 i = 0; i < units.getUnitCount(); ++i)
        {
            Vst::UnitInfo info {};
            if (units.getUnitInfo (i, info) == kResultOk)
                list.push_back ({ { "id", info.id }, { "name", fromHostText (info.name).toStdString() }, { "programListId", info.programListId } });
        }
        return list;
    }

    nlohmann::json describeProgramLists (Vst::IUnitInfo& units)
    {
        auto lists = nlohmann::json::array();
        for (int32 i = 0; i < units.getProgramListCount(); ++i)
        {
            Vst::ProgramListInfo info {};
            if (units.getProgramListInfo (i, info) != kResultOk)
                throw HostError ("program list " + std::to_string (i) + " has no information");

            auto names = nlohmann::json::array();
            for (int32 program = 0; program < info.programCount; ++program)
            {
                Vst::String128 name {};
                // Names are asked for by the list's id; its position i serves only to find the
                // list and to name it in messages.
                if (units.getProgramName (info.id, program, name) != kResultOk)
                    throw HostError ("program " + std::to_string (program) + " of list " + std::to_string (i) + " has no name to read");
                names.push_back (fromHostText (name).toStdString());
            }
            lists.push_back ({ { "id", info.id }, { "name", fromHostText (info.name).toStdString() }, { "programs", names } });
        }
        return lists;
    }
} // namespace

int runPrograms (const juce::String& bundle)
{
    // Declared first and so destroyed last: the factory, component and controller are released
    // while the module object still exists.
    Vst3Module module (juce::File::getCurrentWorkingDirectory().getChildFile (bundle));
    const auto factory = Steinberg::owned (module.createFactory());
    // Has to outlive the component and the controller, which receive its address in initialize;
    // being declared before them, it does.
    HostApplication hostApplication;

    const auto component = createComponent (*factory);
    component->initialize (&hostApplication);
    const auto controller = createController (*factory, *component);
    controller->initialize (&hostApplication);

    // As a host joins the two halves of an effect, so that the controller knows its processor.
    Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
    // Either pointer is null when its object does not offer IConnectionPoint, and then the two
    // halves stay unconnected.
    if (componentPoint && controllerPoint)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    nlohmann::json report;
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (controller);
    // Without IUnitInfo both entries are empty arrays, so the report keeps the same keys.
    report["units"] = units ? describeUnits (*units) : nlohmann::json::array();
    report["programLists"] = units ? describeProgramLists (*units) : nlohmann::json::array();

    // Undone in reverse: first the connection, then the controller, then the component, so that
    // neither half is terminated while the other is still connected to it.
    if (componentPoint && controllerPoint)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
    controller->terminate();
    component->terminate();

    std::cout << report.dump (2) << std::endl;
    return 0;
}
} // namespace zarvek::host
