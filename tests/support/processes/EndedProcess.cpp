/*
 * Supplies process ids in three states, ended, living and zombie, where the first and last differ
 * only in when the exited child is reaped.
 */
#include "support/processes/EndedProcess.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    pid_t startChildThatExits()
    {
        // The child leaves through _exit, so it neither runs the parent's exit handlers nor
        // flushes its copied output buffers.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit (0);
        return child;
    }
} // namespace

std::uint32_t endedProcessId()
{
    const pid_t child = startChildThatExits();
    ::waitpid (child, nullptr, 0);
    return static_cast<std::uint32_t> (child);
}

std::uint32_t livingProcessId()
{
    return 1;
}

ZombieProcess::ZombieProcess()
    : childId (static_cast<std::uint32_t> (startChildThatExits()))
{
    // Until it has exited it is a running process, not a zombie.
    siginfo_t info {};
    ::waitid (P_PID, static_cast<id_t> (childId), &info, WEXITED | WNOWAIT);
}

// Reaping waits until here, because it frees the id and ends the zombie.
ZombieProcess::~ZombieProcess()
{
    ::waitpid (static_cast<pid_t> (childId), nullptr, 0);
}
} // namespace zarvek::test
