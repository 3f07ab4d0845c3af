#include "platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    bool isAbsolute (const char* path) { return path != nullptr && path[0] == '/'; }

    std::string homeFolder()
    {
        if (const char* home = std::getenv ("HOME"); isAbsolute (home))
            return home;

        if (const passwd* entry = ::getpwuid (::getuid()); entry != nullptr && isAbsolute (entry->pw_dir))
            return entry->pw_dir;

        return {};
    }
} // namespace

std::string userApplicationDataFolder()
{
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"); isAbsolute (configHome))
        return configHome;

    const auto home = homeFolder();
    return home.empty() ? std::string {} : home + "/.config";
}
} // namespace zarvek::platform
