#pragma once

#include <string>

namespace zarvek::platform
{
/** Opens a document or a web address with the desktop's default application,
    never as a program: on Windows through the shell's "open" action, for web
    addresses and existing files of a type the system does not run; elsewhere
    through "xdg-open", started without a shell, so the path reaches the opener as
    one argument whatever characters it holds. True when the system took it. */
bool openWithDefaultApplication (const std::string& pathOrAddress);
} // namespace zarvek::platform
