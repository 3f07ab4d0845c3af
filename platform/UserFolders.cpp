/*
 * Finds the per-user folders from the XDG variables, then HOME, then the password database, taking
 * the first absolute path; the shared folders are fixed. Nothing is created or checked for
 * existence.
 */
#include "platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    // Unset, empty and relative settings all fail here, so no result depends on the working
    // folder.
    bool isAbsolute (const char* path) { return path != nullptr && path[0] == '/'; }

    std::string homeFolder()
    {
        if (const char* home = std::getenv ("HOME"); isAbsolute (home))
            return home;

        if (const passwd* entry = ::getpwuid (::getuid()); entry != nullptr && isAbsolute (entry->pw_dir))
            return entry->pw_dir;

        return {};
    }

    /** The base-directory variable when it is absolute, else its default under home. */
    std::string baseDirectory (const char* variable, const char* underHome)
    {
        if (const char* setting = std::getenv (variable); isAbsolute (setting))
            return setting;

        const auto home = homeFolder();
        // An unknown home must stay empty: appending to it would give "/.config" at the root.
        return home.empty() ? std::string {} : home + underHome;
    }
} // namespace

std::string userApplicationDataFolder()
{
    return baseDirectory ("XDG_CONFIG_HOME", "/.config");
}

std::string userCacheFolder()
{
    return baseDirectory ("XDG_CACHE_HOME", "/.cache");
}

std::string sharedApplicationDataFolder()
{
    return "/usr/share";
}

std::string programsFolder()
{
    return "/opt";
}
} // namespace zarvek::platform
