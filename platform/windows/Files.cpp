#include "platform/Files.h"

#include "platform/windows/WideText.h"

#include <algorithm>
#include <windows.h>

namespace zarvek::platform
{
namespace
{
    constexpr int usualNameMaximum = 255;
} // namespace

InstallResult installWithoutReplacing (const std::string& source, const std::string& target)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target in the same step.
    if (::MoveFileExW (toWide (source).c_str(), toWide (target).c_str(), 0))
        return InstallResult::installed;

    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? InstallResult::targetExists : InstallResult::failed;
}

int maximumFileNameBytes (const std::string& folder)
{
    wchar_t volume[MAX_PATH] {};
    DWORD longestComponent = 0;
    // The volume of a path that does not exist yet is found from the path's root.
    if (! ::GetVolumePathNameW (toWide (folder).c_str(), volume, MAX_PATH)
        || ! ::GetVolumeInformationW (volume, nullptr, 0, nullptr, &longestComponent, nullptr, nullptr, 0)
        || longestComponent == 0)
        return usualNameMaximum;

    // The system counts UTF-16 units; a name of that many UTF-8 bytes never has more units.
    return (std::min) (static_cast<int> (longestComponent), usualNameMaximum); // parenthesised: <windows.h> defines a min macro
}
} // namespace zarvek::platform
