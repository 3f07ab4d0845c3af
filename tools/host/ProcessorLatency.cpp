#include "ProcessorLatency.h"

#include "HostError.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace zarvek::host
{
namespace
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };
} // namespace

int processorLatency (juce::AudioPluginInstance& plugin)
{
    ComponentFinder finder;
    plugin.getExtensions (finder);
    auto* component = finder.component;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (component == nullptr
        || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk
        || processor == nullptr)
        throw HostError ("the plug-in has no VST3 audio processor to ask for its latency");

    const auto latency = static_cast<int> (processor->getLatencySamples());
    processor->release();
    return latency;
}
} // namespace zarvek::host
