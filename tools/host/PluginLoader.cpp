#include "PluginLoader.h"

#include "HostError.h"

namespace zarvek::host
{
namespace
{
    // Where a Windows bundle keeps its 64-bit library.
    constexpr const char* windowsLibraryFolder = "Contents/x86_64-win";

    /** What the framework's VST3 host scans: the bundle itself, except for a Windows bundle,
        where this version of the framework only loads the library inside it. */
    juce::File scannedFile (const juce::File& bundle)
    {
        const auto library = bundle.getChildFile (windowsLibraryFolder).getChildFile (bundle.getFileName());
        return library.existsAsFile() ? library : bundle;
    }
} // namespace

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
        format->findAllTypesForFile (types, scannedFile (bundle).getFullPathName());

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
