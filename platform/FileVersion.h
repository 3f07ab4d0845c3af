#pragma once

#include <string>

namespace zarvek::platform
{
/** The version a program file declares of itself ("12.1.0.3"): on Windows from its
    version resource. Empty when it declares none, as programs elsewhere do not. */
std::string fileVersionText (const std::string& path);
} // namespace zarvek::platform
