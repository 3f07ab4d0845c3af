/*
 * Acts as a host that notes parameter values first and passes them to the plug-in's controller
 * later, then prints what each side ended up with. HostValues holds the host's side and is also
 * the handler the controller calls back. A restart request makes it read all values again, which
 * can overwrite values still waiting to be handed over. runHandOver sets every value before the
 * single hand-over, so such overwriting shows in the printed JSON.
 */
#include "tools/host/controller/HandOver.h"

#include "tools/host/HostError.h"
#include "tools/host/Parameters.h"
#include "tools/host/PluginLoader.h"
#include "tools/host/controller/Vst3Controller.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <map>
#include <vector>

namespace zarvek::host
{
namespace
{
    using namespace Steinberg;

    /** The host's own values and its answer to the plug-in's calls. Lives for the
        run on the stack: the plug-in neither keeps nor counts references to it. */
    class HostValues : public Vst::IComponentHandler
    {
    public:
        // The values are read before the handler is set, so the map is already filled when the
        // first callback can arrive.
        explicit HostValues (Vst3Controller& plugInController) : controller (plugInController)
        {
            readAll();
            controller.get().setComponentHandler (this);
        }

        // The controller must forget this object before it goes, or a later callback would reach a
        // dead handler.
        ~HostValues() { controller.get().setComponentHandler (nullptr); }

        HostValues (const HostValues&) = delete;
        HostValues& operator= (const HostValues&) = delete;

        // Only notes the value; the controller hears of it in handOver.
        void set (Vst::ParamID id, Vst::ParamValue value)
        {
            values[id] = value;
            pending.push_back (id);
        }

        /** Later, as the host gets round to it: what it holds at that moment. */
        void handOver()
        {
            // The value is looked up at its turn, not when it was set. If B waits at 0.3 and
            // handing over A brings a restart request while the controller has B at 0.5, then B is
            // handed over as 0.5. The restart changes only the values, not the pending list, so
            // this loop stays valid.
            for (const auto id : pending)
                controller.get().setParamNormalized (id, values[id]);
            pending.clear();
        }

        Vst::ParamValue valueOf (Vst::ParamID id) { return values[id]; }
        int restartRequests() const noexcept { return requests; }

        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            // Other restart flags are accepted but neither counted nor acted on.
            if ((flags & Vst::kParamValuesChanged) != 0)
            {
                ++requests;
                readAll();
            }
            return kResultOk;
        }

        // Edits from the plug-in's side are acknowledged without changing the host's values; those
        // change only through set and readAll.
        tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

        tresult PLUGIN_API queryInterface (const TUID, void** object) override
        {
            *object = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        void readAll()
        {
            auto& edit = controller.get();
            for (int32 i = 0; i < edit.getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (edit.getParameterInfo (i, info) == kResultOk)
                    values[info.id] = edit.getParamNormalized (info.id);
            }
        }

        Vst3Controller& controller;
        std::map<Vst::ParamID, Vst::ParamValue> values;
        std::vector<Vst::ParamID> pending;
        int requests = 0;
    };
} // namespace

int runHandOver (const juce::String& bundle, const Options& options)
{
    PluginLoader loader;
    auto plugin = loader.load (bundle, options.sampleRate, options.blockSize);
    Vst3Controller controller (*plugin, bundle);
    // Declared after the controller, so it is destroyed first and can still unregister itself.
    HostValues host (controller);

    struct Set
    {
        juce::String name;
        Vst::ParamID id;
        double value;
    };
    // Keeps the values as asked for, because the host's own map may change during the hand-over.
    std::vector<Set> sets;
    for (const auto& setting : options.settings)
    {
        const auto id = controller.idOf (setting.name);
        const double value = setting.value.getDoubleValue();
        if (! setting.normalised || ! id.has_value() || ! (value >= 0.0 && value <= 1.0))
            throw HostError ("hand-over needs --normalised NAME=VALUE from 0 to 1 of a parameter the plug-in has, got \""
                             + setting.name.toStdString() + "=" + setting.value.toStdString() + "\"");
        sets.push_back ({ setting.name, *id, value });
        host.set (*id, value);
    }
    host.handOver();

    nlohmann::json parameters = nlohmann::json::object();
    // When a name was given twice, its later entry replaces the earlier one in the JSON.
    for (const auto& set : sets)
        parameters[set.name.toStdString()] = { { "set", set.value },
                                               { "host", host.valueOf (set.id) },
                                               { "controller", controller.get().getParamNormalized (set.id) } };
    // The exit code is 0 even when the values differ; judging them is left to whoever reads the
    // JSON.
    std::cout << nlohmann::json { { "restartRequests", host.restartRequests() }, { "parameters", parameters } }.dump() << std::endl;
    return 0;
}
} // namespace zarvek::host
