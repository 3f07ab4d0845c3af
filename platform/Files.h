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

/** The longest file name, in bytes, that the file system holding this folder (or, when
    the folder does not exist yet, its nearest existing parent) takes, and never more than
    255, the limit of every common file system, so names also survive a copy to another
    one; 255 when it cannot tell. */
int maximumFileNameBytes (const std::string& folder);
} // namespace zarvek::platform
