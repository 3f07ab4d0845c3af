#pragma once

#include "tools/host/Vst3Module.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace zarvek::host
{
/** The hosted plug-in's edit controller as a DAW makes one of its own: created from
    the module's factory, initialised and connected to the hosted component. Message
    thread only. */
class Vst3Controller
{
public:
    /** Throws HostError when the plug-in is no VST3 module or its controller cannot be made. */
    Vst3Controller (juce::AudioPluginInstance& plugin, const juce::String& bundle);
    ~Vst3Controller();

    Vst3Controller (const Vst3Controller&) = delete;
    Vst3Controller& operator= (const Vst3Controller&) = delete;

    Steinberg::Vst::IEditController& get() const noexcept { return *controller; }

    /** The id of the parameter with that title. */
    std::optional<Steinberg::Vst::ParamID> idOf (const juce::String& title) const;
    /** What the controller reports of the parameter with that id. */
    std::optional<Steinberg::Vst::ParameterInfo> infoOf (Steinberg::Vst::ParamID id) const;
    /** The plug-in's text for a normalised value of the parameter. */
    juce::String textOf (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) const;

private:
    Vst3Module module;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
};
} // namespace zarvek::host
