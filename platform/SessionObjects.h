#pragma once

#include <string>
#include <string_view>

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
#endif
} // namespace zarvek::platform
