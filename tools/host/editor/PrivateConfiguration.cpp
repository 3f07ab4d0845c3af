/*
 * Redirects XDG_CONFIG_HOME to a fresh temporary folder for as long as the object lives. The
 * variable belongs to the whole process, so the object must exist before the plug-in looks up its
 * configuration.
 */
#include "tools/host/editor/PrivateConfiguration.h"

#include "tools/host/HostError.h"

#include <cstdlib>
#include <optional>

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
        // mkdtemp creates the folder and writes the chosen name over the X's in the same string,
        // so afterwards pattern holds the real path.
        if (::mkdtemp (pattern.data()) == nullptr)
            throw HostError ("cannot create a configuration folder under " + parent.getFullPathName().toStdString());
        return juce::File (pattern);
    }
} // namespace

struct PrivateConfiguration::Kept
{
    juce::File folder;
    // Empty when the variable was not set at all, which is different from set to an empty text:
    // the destructor then removes it.
    std::optional<std::string> previous;
};

PrivateConfiguration::PrivateConfiguration (const juce::String&)
    : kept (std::make_unique<Kept>())
{
    kept->folder = makeUniqueFolder();
    // Copied at once, since the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
        kept->previous = old;
    ::setenv ("XDG_CONFIG_HOME", kept->folder.getFullPathName().toRawUTF8(), 1);
}

PrivateConfiguration::~PrivateConfiguration()
{
    if (kept->previous.has_value())
        ::setenv ("XDG_CONFIG_HOME", kept->previous->c_str(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");
    kept->folder.deleteRecursively();
}
} // namespace zarvek::host
