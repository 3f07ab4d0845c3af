/*
 * Reads a file's version resource and formats its fixed version number as four dotted parts, or
 * returns empty text when any step fails.
 */
#include "platform/FileVersion.h"

#include "platform/windows/WideText.h"

#include <vector>
#include <windows.h>

namespace zarvek::platform
{
std::string fileVersionText (const std::string& path)
{
    const auto file = toWide (path);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW (file.c_str(), &ignored);
    if (size == 0)
        return {};

    std::vector<char> resource (size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (! ::GetFileVersionInfoW (file.c_str(), 0, size, resource.data())
        || ! ::VerQueryValueW (resource.data(), L"\\", reinterpret_cast<void**> (&fixed), &length) || fixed == nullptr)
        return {};

    return std::to_string (HIWORD (fixed->dwFileVersionMS)) + "." + std::to_string (LOWORD (fixed->dwFileVersionMS)) + "."
         + std::to_string (HIWORD (fixed->dwFileVersionLS)) + "." + std::to_string (LOWORD (fixed->dwFileVersionLS));
}
} // namespace zarvek::platform
