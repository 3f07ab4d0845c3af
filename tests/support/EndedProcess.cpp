#include "support/EndedProcess.h"

#include "platform/Process.h"
#include "support/ForkedChild.h"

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

    /** A child that draws its session process id and hands it over, then exits or waits to be ended. */
    MarkedChild startMarkedChild (bool staysAlive)
    {
        const auto [pid, id] = forkAnswering<std::uint32_t> ([] { return platform::sessionProcessId(); }, staysAlive);
        return { pid, id };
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
