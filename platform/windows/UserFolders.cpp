/*
 * Looks up the standard Windows folders and returns them as UTF-8 paths. Most come from the shell
 * by folder number, the cache folder from the system's temporary path. An empty string means that
 * no path was had, so callers must test for it before they append a name.
 */
#include "platform/UserFolders.h"

#include "platform/windows/WideText.h"

#include <windows.h>
#include <shlobj.h>

namespace zarvek::platform
{
namespace
{
    std::string shellFolder (int folder)
    {
        wchar_t path[MAX_PATH] {};
        // Not created here: the callers make the folders they write into.
        if (! ::SHGetSpecialFolderPathW (nullptr, path, folder, FALSE))
            return {};
        return fromWide (path);
    }
} // namespace

std::string userApplicationDataFolder()
{
    return shellFolder (CSIDL_APPDATA);
}

std::string sharedApplicationDataFolder()
{
    return shellFolder (CSIDL_COMMON_APPDATA);
}

std::string programsFolder()
{
    return shellFolder (CSIDL_PROGRAM_FILES);
}

std::string userCacheFolder()
{
    wchar_t path[MAX_PATH + 1] {};
    const DWORD length = ::GetTempPathW (MAX_PATH + 1, path);
    // When the buffer is too small the result is the size needed, not a length written.
    if (length == 0 || length > MAX_PATH)
        return {};

    std::wstring folder (path, length);
    // The system ends this path with a backslash: "C:\Temp\" becomes "C:\Temp".
    if (folder.size() > 1 && folder.back() == L'\\')
        folder.pop_back();
    return fromWide (folder);
}
} // namespace zarvek::platform
