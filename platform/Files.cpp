#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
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
} // namespace zarvek::platform
