#include "support/EndedProcess.h"

#include "platform/Process.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    struct MarkedChild
    {
        pid_t pid = -1;
        std::uint32_t id = 0;
    };

    /** A child that draws its session process id and hands it over through a pipe, then
        exits or waits to be ended. */
    MarkedChild startMarkedChild (bool staysAlive)
    {
        int ends[2] {};
        if (::pipe (ends) != 0)
            return {};

        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close (ends[0]);
            const auto id = platform::sessionProcessId();
            const bool told = ::write (ends[1], &id, sizeof (id)) == static_cast<ssize_t> (sizeof (id));
            if (staysAlive && told)
                for (;;)
                    ::pause();
            ::_exit (0);
        }

        ::close (ends[1]);
        MarkedChild started { child, 0 };
        if (::read (ends[0], &started.id, sizeof (started.id)) != static_cast<ssize_t> (sizeof (started.id)))
            started.id = 0;
        ::close (ends[0]);
        return started;
    }

    /** Until it has exited it is a running process, not a zombie. */
    void waitUntilExited (pid_t child)
    {
        siginfo_t info {};
        ::waitid (P_PID, static_cast<id_t> (child), &info, WEXITED | WNOWAIT);
    }
} // namespace

std::uint32_t endedProcessId()
{
    const auto child = startMarkedChild (false);
    ::waitpid (child.pid, nullptr, 0);
    return child.id;
}

std::uint32_t livingProcessId()
{
    struct Living
    {
        ~Living()
        {
            ::kill (child.pid, SIGKILL);
            ::waitpid (child.pid, nullptr, 0);
        }
        MarkedChild child = startMarkedChild (true);
    };
    static const Living living;
    return living.child.id;
}

ZombieProcess::ZombieProcess()
{
    const auto child = startMarkedChild (false);
    childId = child.id;
    waitUntilExited (child.pid);
    processId = static_cast<std::uint32_t> (child.pid);
}

ZombieProcess::~ZombieProcess()
{
    ::waitpid (static_cast<pid_t> (processId), nullptr, 0);
}
} // namespace zarvek::test
