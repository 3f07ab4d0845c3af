#pragma once

#include <string>
#include <string_view>

#if ! defined(_WIN32)
#include <sys/stat.h>
#endif

namespace zarvek::platform
{
/** The name under which a named shared object of the log-on session lives here.

    On Windows that is the "Local\" namespace of the log-on session, and the name
    holds no further backslash. On POSIX systems session objects are per user: the
    name carries the effective user id and never a slash after the leading one; a
    leading "Local\" is what that per-user prefix stands for, so it is dropped.
    Tests can give themselves a private namespace with the environment variable
    ZARVEK_TEST_IPC_NAMESPACE, so that tests running side by side never share
    objects. */
std::string sessionObjectName (std::string_view name);

#if ! defined(_WIN32)
/** The part every session object name of this user starts with, without the
    leading slash: how the objects can be told apart in the system's listing. */
std::string sessionObjectPrefix();

/** Where the system keeps shared-memory objects as files (a memory file system). */
inline constexpr const char* sessionObjectFolder = "/dev/shm";

/** Opens the session object of that name (as sessionObjectName gives it) with the flags
    open takes, never waiting on another process's file (a pipe, a device) and never
    following a link. One made here (O_CREAT with O_EXCL) is readable and writable by its
    owner only, whatever the umask. Anything that is not a regular object of this user that
    nobody else may open is closed again: -1, with errno EPERM; otherwise -1 with open's
    errno. Any local user can put something at a free name in the shared folder. */
int openSessionObject (const std::string& objectName, int flags);

/** A regular object of this user that nobody else may open, as stat describes it. */
bool isPrivateObject (const struct stat& info) noexcept;

/** The same of an open object. */
bool isPrivateObject (int fd) noexcept;
#endif
} // namespace zarvek::platform
