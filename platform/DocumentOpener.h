#pragma once

#include <string>

namespace zarvek::platform
{
/** Opens a file or web address with the desktop's default application
    ("xdg-open"), without a shell: the path reaches the opener as one argument,
    whatever characters it holds, and a file is never run as a program. The
    opener runs detached; true when it was started. */
bool openWithDefaultApplication (const std::string& pathOrAddress);
} // namespace zarvek::platform
