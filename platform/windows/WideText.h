#pragma once

#include <string>

namespace zarvek::platform
{
/** UTF-8 to and from the UTF-16 of the system's wide calls. */
std::wstring toWide (const std::string& text);
std::string fromWide (const std::wstring& text);
} // namespace zarvek::platform
