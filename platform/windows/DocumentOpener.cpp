/*
 * Hands a web address or an existing document to the shell's default application, and refuses
 * everything else before the shell sees it. Targets that are not http or https must exist as a
 * file, not a folder, and have an extension outside the program lists.
 */
#include "platform/DocumentOpener.h"

#include "platform/windows/WideText.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <windows.h>
#include <shellapi.h>

namespace zarvek::platform
{
namespace
{
    // What the system runs when no program list is set (the default of PATHEXT).
    constexpr const wchar_t* defaultProgramTypes = L".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC";
    // Further types the shell runs, installs or follows to another target when opened.
    constexpr const wchar_t* shellRunTypes = L".SCR;.PIF;.CPL;.MSI;.MSP;.HTA;.LNK;.URL;.REG;.PS1;.JAR;.APPREF-MS";

    std::wstring upperCase (std::wstring text)
    {
        std::transform (text.begin(), text.end(), text.begin(), [] (wchar_t c) { return (wchar_t) std::towupper (c); });
        return text;
    }

    bool isWebAddress (const std::wstring& text)
    {
        const auto upper = upperCase (text);
        return upper.rfind (L"HTTPS://", 0) == 0 || upper.rfind (L"HTTP://", 0) == 0;
    }

    bool isInList (const std::wstring& extension, std::wstring list)
    {
        // Semicolons around both list and extension force whole-entry matches: ".JS" is not found
        // inside ".JSE". The extension must already be in upper case.
        list = L";" + upperCase (list) + L";";
        return list.find (L";" + extension + L";") != std::wstring::npos;
    }

    bool isProgramType (const std::wstring& path)
    {
        // Only the last path component is searched for a dot, so in "C:\my.app\readme" the
        // folder's dot does not count.
        const auto name = path.substr (path.find_last_of (L"\\/") == std::wstring::npos ? 0 : path.find_last_of (L"\\/") + 1);
        const auto dot = name.find_last_of (L'.');
        if (dot == std::wstring::npos)
            return false;

        const auto extension = upperCase (name.substr (dot));
        const wchar_t* programTypes = ::_wgetenv (L"PATHEXT");
        // PATHEXT can add program types but not take any away, because the built-in lists are
        // checked whatever it holds.
        return isInList (extension, programTypes != nullptr ? programTypes : defaultProgramTypes)
            || isInList (extension, defaultProgramTypes) || isInList (extension, shellRunTypes);
    }

    bool isDocument (const std::wstring& path)
    {
        const DWORD attributes = ::GetFileAttributesW (path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ! isProgramType (path);
    }
} // namespace

bool openWithDefaultApplication (const std::string& pathOrAddress)
{
    const auto target = toWide (pathOrAddress);
    if (! isWebAddress (target) && ! isDocument (target))
        return false;

    // The shell reports success with a value above 32.
    const auto result = reinterpret_cast<INT_PTR> (::ShellExecuteW (nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
} // namespace zarvek::platform
