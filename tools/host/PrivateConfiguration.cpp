#include "PrivateConfiguration.h"

#include "HostError.h"
#include "ui/EditorSettings.h"

#include <cstdlib>

namespace zarvek::host
{
namespace
{
    // mkdtemp, not a free name picked first: hosts running side by side
    // must never share, or delete, each other's folder.
    juce::File makeUniqueFolder()
    {
        const auto parent = juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto pattern = parent.getChildFile ("zarvek-snapshot-config-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw HostError ("cannot create a configuration folder under " + parent.getFullPathName().toStdString());
        return juce::File (pattern);
    }
} // namespace

PrivateConfigurationFolder::PrivateConfigurationFolder() : folder (makeUniqueFolder())
{
    if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
        previous = old;
    ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

PrivateConfigurationFolder::~PrivateConfigurationFolder()
{
    if (previous.has_value())
        ::setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");
    folder.deleteRecursively();
}

void writeEditorSettings (const juce::String& bundle, const Options& options)
{
    // A plug-in's settings file is named after its product, which names its bundle.
    EditorSettings settings (juce::File::getCurrentWorkingDirectory().getChildFile (bundle).getFileNameWithoutExtension());
    if (options.sizeIndex >= 0 && ! settings.setInt (EditorSettings::interfaceSizeKey, options.sizeIndex))
        throw HostError ("cannot write the editor settings");
    if (options.colourSet >= 0 && ! settings.setInt (EditorSettings::colourSetKey, options.colourSet))
        throw HostError ("cannot write the editor settings");
}
} // namespace zarvek::host
