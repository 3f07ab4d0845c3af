#pragma once

#include <string>

namespace zarvek::platform
{
enum class InstallResult
{
    installed,
    targetExists,
    failed
};

/** Moves a finished file to its final name in the same folder, atomically and
    only if nothing has that name yet: two writers racing for one name never
    overwrite each other. The source is gone only when installed. */
InstallResult installWithoutReplacing (const std::string& source, const std::string& target);
} // namespace zarvek::platform
