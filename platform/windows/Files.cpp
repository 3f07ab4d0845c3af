#include "platform/Files.h"

#include "platform/windows/WideText.h"

#include <algorithm>
#include <cwctype>
#include <windows.h>

namespace zarvek::platform
{
namespace
{
    constexpr int usualNameMaximum = 255;
    // Large enough that a preset is read in one or two calls.
    constexpr DWORD readChunkBytes = 64 * 1024;

    /** Names the system gives to devices in every folder ("NUL", "COM1.txt"); opening one
        talks to the device. */
    bool isDeviceName (const std::wstring& path)
    {
        const auto slash = path.find_last_of (L"\\/");
        auto name = path.substr (slash == std::wstring::npos ? 0 : slash + 1);
        name = name.substr (0, name.find (L'.'));
        std::transform (name.begin(), name.end(), name.begin(), [] (wchar_t c) { return (wchar_t) std::towupper (c); });
        if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL" || name == L"CONIN$" || name == L"CONOUT$")
            return true;
        return name.size() == 4 && (name.rfind (L"COM", 0) == 0 || name.rfind (L"LPT", 0) == 0) && name[3] >= L'0' && name[3] <= L'9';
    }

    /** Device namespaces ("\\.\pipe\...", "\\?\GLOBALROOT\...") name no plain file. */
    bool isDevicePath (const std::wstring& path)
    {
        return path.rfind (L"\\\\.\\", 0) == 0 || path.rfind (L"//./", 0) == 0 || path.rfind (L"\\\\?\\GLOBALROOT", 0) == 0;
    }

    bool looksLikeRegularFile (const std::wstring& path)
    {
        const DWORD attributes = ::GetFileAttributesW (path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0
               && ! isDeviceName (path) && ! isDevicePath (path);
    }

    /** Closes the handle when it goes. */
    struct OpenFile
    {
        explicit OpenFile (HANDLE h) : handle (h) {}
        ~OpenFile()
        {
            if (handle != INVALID_HANDLE_VALUE)
                ::CloseHandle (handle);
        }
        OpenFile (const OpenFile&) = delete;
        OpenFile& operator= (const OpenFile&) = delete;

        const HANDLE handle;
    };
} // namespace

InstallResult installWithoutReplacing (const std::string& source, const std::string& target)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target in the same step.
    if (::MoveFileExW (toWide (source).c_str(), toWide (target).c_str(), 0))
        return InstallResult::installed;

    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? InstallResult::targetExists : InstallResult::failed;
}

bool isRegularFile (const std::string& path)
{
    return looksLikeRegularFile (toWide (path));
}

FileReadResult readRegularFile (const std::string& path, std::size_t maximumBytes, std::string& contents)
{
    contents.clear();

    // Looked at before opening: opening a device can itself do something.
    const auto widePath = toWide (path);
    if (::GetFileAttributesW (widePath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return FileReadResult::failed;
    if (! looksLikeRegularFile (widePath))
        return FileReadResult::notRegularFile;

    // And again once open: something put in the file's place meanwhile is never read.
    const OpenFile file (::CreateFileW (widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE)
        return FileReadResult::failed;
    BY_HANDLE_FILE_INFORMATION information {};
    if (::GetFileType (file.handle) != FILE_TYPE_DISK || ! ::GetFileInformationByHandle (file.handle, &information)
        || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileReadResult::notRegularFile;

    // To the end, or to one byte past the limit, whatever size the file reports.
    char chunk[readChunkBytes];
    while (contents.size() <= maximumBytes)
    {
        const auto wanted = static_cast<DWORD> ((std::min) (static_cast<std::size_t> (readChunkBytes), maximumBytes + 1 - contents.size()));
        DWORD got = 0;
        if (! ::ReadFile (file.handle, chunk, wanted, &got, nullptr))
        {
            contents.clear();
            return FileReadResult::failed;
        }
        if (got == 0)
            break;
        contents.append (chunk, got);
    }
    if (contents.size() > maximumBytes)
    {
        contents.clear();
        return FileReadResult::tooLarge;
    }
    return FileReadResult::read;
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
