/*
 * Asks the plug-in's VST3 component for its IAudioProcessor and returns the latency that reports,
 * in samples; a plug-in without one is an error.
 */
#include "ProcessorLatency.h"

#include "HostError.h"
#include "Vst3Component.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace zarvek::host
{
int processorLatency (juce::AudioPluginInstance& plugin)
{
    auto* component = vst3Component (plugin);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (component == nullptr
        || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk
        || processor == nullptr)
        throw HostError ("the plug-in has no VST3 audio processor to ask for its latency");

    const auto latency = static_cast<int> (processor->getLatencySamples());
    // queryInterface added a reference, which is given back here.
    processor->release();
    return latency;
}
} // namespace zarvek::host
