#pragma once

#include <string>

namespace zarvek::platform
{
/** The per-user folder for application data (the roaming profile's place on
    other systems): $XDG_CONFIG_HOME when it is an absolute path, otherwise
    ~/.config. Empty when no home folder can be found; callers must then refuse
    to write rather than fall back to the working folder. */
std::string userApplicationDataFolder();

/** The per-user folder for files that may be rebuilt at any time (the user's
    temporary folder on other systems, which here would be the shared /tmp):
    $XDG_CACHE_HOME when it is an absolute path, otherwise ~/.cache. Empty when
    no home folder can be found. */
std::string userCacheFolder();
} // namespace zarvek::platform
