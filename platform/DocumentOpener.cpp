#include "platform/DocumentOpener.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zarvek::platform
{
namespace
{
    constexpr const char* openerName = "xdg-open";

    /** The program's full path from PATH, found before forking (the child may only make plain system calls). */
    std::string findInPath (const std::string& program)
    {
        const char* path = std::getenv ("PATH");
        std::istringstream folders (path != nullptr ? path : "");
        for (std::string folder; std::getline (folders, folder, ':');)
        {
            if (folder.empty() || folder.front() != '/')
                continue; // a relative entry would depend on the host's working folder
            const auto candidate = folder + "/" + program;
            if (::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

    template <typename Call>
    auto retryInterrupted (Call call)
    {
        decltype (call()) result;
        do
            result = call();
        while (result == -1 && errno == EINTR);
        return result;
    }
} // namespace

bool openWithDefaultApplication (const std::string& pathOrAddress)
{
    auto opener = findInPath (openerName);
    if (opener.empty())
        return false;

    // Reports a failed exec of the opener; closes by itself when the exec works.
    int execStatus[2];
    if (::pipe2 (execStatus, O_CLOEXEC) != 0)
        return false;

    auto argument = pathOrAddress;
    char* const arguments[] = { opener.data(), argument.data(), nullptr };

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (execStatus[0]);
        ::close (execStatus[1]);
        return false;
    }

    if (child == 0)
    {
        // A short-lived middle process leaves the opener to init, so it never
        // lingers as a zombie of the host. Only async-signal-safe calls here.
        ::setsid();
        const pid_t opened = ::fork();
        if (opened != 0)
            ::_exit (opened < 0 ? EXIT_FAILURE : EXIT_SUCCESS);

        if (const int devNull = ::open ("/dev/null", O_RDWR); devNull >= 0)
        {
            ::dup2 (devNull, STDIN_FILENO);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
        }
        ::execve (arguments[0], arguments, environ);
        const int error = errno;
        [[maybe_unused]] const auto written = ::write (execStatus[1], &error, sizeof error);
        ::_exit (EXIT_FAILURE);
    }

    ::close (execStatus[1]);
    int childStatus = 0;
    const bool childEnded = retryInterrupted ([&] { return ::waitpid (child, &childStatus, 0); }) == child;
    // A host that ignores SIGCHLD has its children reaped for it: then only the exec report counts.
    const bool middleWorked = childEnded ? WIFEXITED (childStatus) && WEXITSTATUS (childStatus) == EXIT_SUCCESS
                                         : errno == ECHILD;
    int execError = 0;
    const auto reported = retryInterrupted ([&] { return ::read (execStatus[0], &execError, sizeof execError); });
    ::close (execStatus[0]);

    return middleWorked && reported == 0;
}
} // namespace zarvek::platform
