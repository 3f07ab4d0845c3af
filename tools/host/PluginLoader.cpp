#include "PluginLoader.h"

#include "HostError.h"

namespace zarvek::host
{
PluginLoader::PluginLoader()
{
    formats.addFormat (new juce::VST3PluginFormat());
}

juce::PluginDescription PluginLoader::describe (const juce::String& bundlePath)
{
    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
        throw HostError ("no plug-in bundle at \"" + bundlePath.toStdString() + "\"");

    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        throw HostError ("\"" + bundlePath.toStdString() + "\" holds no VST3 plug-in that can be loaded");

    return *types.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const juce::String& bundlePath, double sampleRate, int blockSize)
{
    const auto description = describe (bundlePath);

    juce::String error;
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    if (instance == nullptr)
        throw HostError ("could not create \"" + description.name.toStdString() + "\": " + error.toStdString());

    return instance;
}
} // namespace zarvek::host
