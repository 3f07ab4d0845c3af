/*
 * Gets a hosted plug-in's VST3 component by sending a visitor through getExtensions; the pointer
 * stays null unless the VST3 method is called, and no reference is added here.
 */
#include "Vst3Component.h"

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

Steinberg::Vst::IComponent* vst3Component (juce::AudioPluginInstance& plugin)
{
    ComponentFinder finder;
    plugin.getExtensions (finder);
    return finder.component;
}
} // namespace zarvek::host
