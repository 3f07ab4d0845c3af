#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    constexpr int usualNameMaximum = 255;

    InstallResult resultOfErrno() { return errno == EEXIST ? InstallResult::targetExists : InstallResult::failed; }

    /** For file systems without RENAME_NOREPLACE: a hard link fails on an existing name too. */
    InstallResult installByLink (const std::string& source, const std::string& target)
    {
        if (::link (source.c_str(), target.c_str()) != 0)
            return resultOfErrno();

        ::unlink (source.c_str());
        return InstallResult::installed;
    }
} // namespace

InstallResult installWithoutReplacing (const std::string& source, const std::string& target)
{
    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return InstallResult::installed;

    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return installByLink (source, target);

    return resultOfErrno();
}

int maximumFileNameBytes (const std::string& folder)
{
    std::error_code error;
    for (auto path = std::filesystem::path (folder); ! path.empty(); path = path.parent_path())
    {
        if (std::filesystem::is_directory (path, error))
        {
            const long limit = ::pathconf (path.c_str(), _PC_NAME_MAX);
            return limit > 0 ? static_cast<int> (std::min<long> (limit, usualNameMaximum)) : usualNameMaximum;
        }
        if (path == path.parent_path())
            break;
    }
    return usualNameMaximum;
}
} // namespace zarvek::platform
