#pragma once

#include <cstddef>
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

/** Whether the path names a regular file, after following links: not a folder, a
    pipe or a device. */
bool isRegularFile (const std::string& path);

enum class FileReadResult
{
    read,
    notRegularFile,
    tooLarge,
    failed
};

/** Reads a whole file into contents when it is a regular file (after following links)
    of at most maximumBytes bytes. Anything else (a pipe, a device, a folder) is refused
    before a byte is read and without waiting on it; the limit holds whatever size the
    file system reports (a device can report 0 and never end). contents is empty unless
    the file was read. */
FileReadResult readRegularFile (const std::string& path, std::size_t maximumBytes, std::string& contents);

/** The longest file name, in bytes, that the file system holding this folder (or, when
    the folder does not exist yet, its nearest existing parent) takes, and never more than
    255, the limit of every common file system, so names also survive a copy to another
    one; 255 when it cannot tell. */
int maximumFileNameBytes (const std::string& folder);
} // namespace zarvek::platform
