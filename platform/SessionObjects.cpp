#include "platform/SessionObjects.h"

#include "platform/TestNamespace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    constexpr std::string_view sessionScope = "Local\\";

    // "2": owners are told alive by the mark of their session process (see sessionProcessId),
    // no longer by a process id. A build that judged them by process id would take this
    // build's slots and directory lock away, and this one its: the two never share an object.
    constexpr const char* objectPrefix = "zarvek2-";

    constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

    // Never blocks on a pipe or a device, never follows a link, never becomes a terminal's.
    constexpr int safeOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
} // namespace

std::string sessionObjectPrefix()
{
    return objectPrefix + std::to_string (::geteuid()) + "-";
}

std::string sessionObjectName (std::string_view name)
{
    if (name.substr (0, sessionScope.size()) == sessionScope)
        name.remove_prefix (sessionScope.size());

    std::string result = "/" + sessionObjectPrefix();
    if (const auto space = testNamespace(); ! space.empty())
        result += space + "-";

    for (const char c : name)
        result += (c == '/' || c == '\\') ? '_' : c;
    return result;
}

bool isPrivateObject (const struct stat& info) noexcept
{
    return S_ISREG (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool isPrivateObject (int fd) noexcept
{
    struct stat info {};
    return ::fstat (fd, &info) == 0 && isPrivateObject (info);
}

int openSessionObject (const std::string& objectName, int flags)
{
    const auto path = sessionObjectFolder + objectName;
    const int fd = ::open (path.c_str(), flags | safeOpenFlags, ownerOnly);
    if (fd < 0)
        return -1;

    // open applies the umask to the mode it is given: a umask of 0277 would leave the
    // owner unable to open it again for writing.
    const bool madeHere = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
    if ((madeHere && ::fchmod (fd, ownerOnly) != 0) || ! isPrivateObject (fd))
    {
        ::close (fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}
} // namespace zarvek::platform
