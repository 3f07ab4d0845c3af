#pragma once

#include <string>

namespace zarvek::platform
{
/** The per-user folder for application data: on Windows the roaming profile's
    application data; elsewhere $XDG_CONFIG_HOME when it is an absolute path,
    otherwise ~/.config. Empty when there is none; callers must then refuse to
    write rather than fall back to the working folder. */
std::string userApplicationDataFolder();

/** The per-user folder for files that may be rebuilt at any time: on Windows the
    user's temporary folder; elsewhere (where that would be the shared /tmp)
    $XDG_CACHE_HOME when it is an absolute path, otherwise ~/.cache. Empty when
    there is none. */
std::string userCacheFolder();

/** The folder for application data shared by every user: on Windows the common
    application data; elsewhere /usr/share. Empty when there is none. */
std::string sharedApplicationDataFolder();

/** The folder installed programs live in: on Windows the program-files folder;
    elsewhere /opt, the place of add-on software. Empty when there is none. */
std::string programsFolder();
} // namespace zarvek::platform
