#include "support/processes/Command.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarvek::test
{
namespace
{
    // How often a child whose pipes stay open is looked at: whether it has ended.
    constexpr int endedCheckMs = 50;

    /** What the pipe holds now, without waiting for more. */
    void readWhatIsLeft (int fd, std::string& sink)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        char chunk[4096];
        for (ssize_t got; (got = ::read (fd, chunk, sizeof (chunk))) > 0;)
            sink.append (chunk, static_cast<size_t> (got));
    }

    /** Drains both pipes until the child closes them, so neither can fill up and block it;
        once the child has ended, only what they still hold: a process it started may keep
        them open for good (under Wine, a service such as the desktop, started on demand,
        inherits a program's output). Returns the child's status. */
    int drainAndWait (pid_t child, int outFd, int errFd, std::string& out, std::string& err)
    {
        pollfd fds[] = { { outFd, POLLIN, 0 }, { errFd, POLLIN, 0 } };
        std::string* sinks[] = { &out, &err };
        int open = 2;
        char chunk[4096];
        while (open > 0)
        {
            if (::poll (fds, 2, endedCheckMs) < 0)
                break;

            int status = 0;
            if (::waitpid (child, &status, WNOHANG) == child)
            {
                for (int i = 0; i < 2; ++i)
                    if (fds[i].fd >= 0)
                    {
                        readWhatIsLeft (fds[i].fd, *sinks[i]);
                        ::close (fds[i].fd);
                    }
                return status;
            }

            for (int i = 0; i < 2; ++i)
            {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                const auto got = ::read (fds[i].fd, chunk, sizeof (chunk));
                if (got > 0)
                    sinks[i]->append (chunk, static_cast<size_t> (got));
                else
                {
                    ::close (fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }

        int status = 0;
        ::waitpid (child, &status, 0);
        return status;
    }

    /** This process's environment with the settings over it, as spawning takes it. */
    std::vector<std::string> environmentWith (const std::vector<std::string>& settings)
    {
        const auto nameOf = [] (const std::string& setting) { return setting.substr (0, setting.find ('=')); };
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            const std::string entry (*variable);
            if (std::none_of (settings.begin(), settings.end(), [&] (const std::string& setting) { return nameOf (setting) == nameOf (entry); }))
                variables.push_back (entry);
        }
        variables.insert (variables.end(), settings.begin(), settings.end());
        return variables;
    }

    std::vector<char*> pointersTo (std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (auto& text : texts)
            pointers.push_back (text.data());
        pointers.push_back (nullptr);
        return pointers;
    }
} // namespace

CommandResult runCommand (const std::vector<std::string>& arguments, const std::vector<std::string>& settings)
{
    CommandResult result;
    int outPipe[2], errPipe[2];
    if (::pipe2 (outPipe, O_CLOEXEC) != 0 || ::pipe2 (errPipe, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, errPipe[1], STDERR_FILENO);

    auto argumentTexts = arguments;
    auto argv = pointersTo (argumentTexts);
    auto environment = environmentWith (settings);
    auto envp = pointersTo (environment);

    pid_t child = 0;
    const int spawned = ::posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    ::close (outPipe[1]);
    ::close (errPipe[1]);

    if (spawned != 0)
    {
        ::close (outPipe[0]);
        ::close (errPipe[0]);
        result.err = "cannot start " + arguments.front();
        return result;
    }

    const int status = drainAndWait (child, outPipe[0], errPipe[0], result.out, result.err);
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return result;
}
} // namespace zarvek::test
