#include "support/ConsoleAgentProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarvek::test
{
namespace
{
    // Far beyond any reply time, even on a loaded machine; only a hung agent hits it.
    constexpr int replyTimeoutMs = 20000;
} // namespace

ConsoleAgentProcess::ConsoleAgentProcess (const std::string& agentPath, const std::vector<std::string>& arguments)
{
    // A write to an agent that was just killed must fail, not end the test program.
    ::signal (SIGPIPE, SIG_IGN);

    int input[2], output[2];
    if (::pipe2 (input, O_CLOEXEC) != 0 || ::pipe2 (output, O_CLOEXEC) != 0)
        throw std::runtime_error ("cannot create pipes");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);

    std::vector<char*> argv { const_cast<char*> (agentPath.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    const int spawned = ::posix_spawn (&child, agentPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    ::close (input[0]);
    ::close (output[1]);
    toAgent = input[1];
    fromAgent = output[0];

    if (spawned != 0)
    {
        child = -1;
        throw std::runtime_error ("cannot start " + agentPath);
    }
}

ConsoleAgentProcess::~ConsoleAgentProcess()
{
    // Quitting closes the agent's segments, so that a test leaves nothing behind.
    try
    {
        quit();
    }
    catch (const std::exception&)
    {
    }
    kill();
    if (toAgent >= 0)
        ::close (toAgent);
    if (fromAgent >= 0)
        ::close (fromAgent);
}

void ConsoleAgentProcess::post (const std::string& command)
{
    const auto line = command + "\n";
    if (child < 0 || ::write (toAgent, line.data(), line.size()) != static_cast<ssize_t> (line.size()))
        throw std::runtime_error ("cannot send to the agent: " + command);
}

nlohmann::json ConsoleAgentProcess::receive()
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (replyTimeoutMs);

    for (;;)
    {
        if (const auto end = pending.find ('\n'); end != std::string::npos)
        {
            const auto line = pending.substr (0, end);
            pending.erase (0, end + 1);
            return nlohmann::json::parse (line);
        }

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (giveUp - std::chrono::steady_clock::now()).count();
        pollfd ready { fromAgent, POLLIN, 0 };
        if (left <= 0 || ::poll (&ready, 1, static_cast<int> (left)) <= 0)
            throw std::runtime_error ("the agent did not answer");

        char chunk[4096];
        const auto got = ::read (fromAgent, chunk, sizeof (chunk));
        if (got <= 0)
            throw std::runtime_error ("the agent has gone");
        pending.append (chunk, static_cast<std::size_t> (got));
    }
}

nlohmann::json ConsoleAgentProcess::send (const std::string& command)
{
    post (command);
    return receive();
}

void ConsoleAgentProcess::kill()
{
    if (child < 0)
        return;
    ::kill (child, SIGKILL);
    reap();
}

void ConsoleAgentProcess::stop()
{
    if (child >= 0)
        ::kill (child, SIGSTOP);
}

void ConsoleAgentProcess::resume()
{
    if (child >= 0)
        ::kill (child, SIGCONT);
}

void ConsoleAgentProcess::quit()
{
    if (child < 0)
        return;
    resume();
    send ("quit");
    reap();
}

void ConsoleAgentProcess::reap()
{
    ::waitpid (child, nullptr, 0);
    child = -1;
}
} // namespace zarvek::test
