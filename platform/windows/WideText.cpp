/*
 * Converts between UTF-8 and UTF-16 with two system calls each way, one to measure the result and
 * one to fill a string of that length.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

namespace zarvek::platform
{
std::wstring toWide (const std::string& text)
{
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // With the length given, no terminator is counted: "é" is 2 bytes in and 1 wide character out.
    const int length = ::MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0);
    std::wstring wide ((std::size_t) length, L'\0');
    ::MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), wide.data(), length);
    return wide;
}

std::string fromWide (const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
    std::string narrow ((std::size_t) length, '\0');
    ::WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), narrow.data(), length, nullptr, nullptr);
    return narrow;
}
} // namespace zarvek::platform
