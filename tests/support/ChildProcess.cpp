/*
 * Starts a program and talks to it through two pipes, one to its standard input and one from its
 * standard output. What it writes is gathered in pending, from which readLine takes whole lines.
 * The flag running guards every signal and wait, so those calls do nothing once the child has been
 * waited for.
 */
#include "support/ChildProcess.h"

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
ChildProcess::ChildProcess (const std::vector<std::string>& arguments) : commandLine (joined (arguments))
{
    // A write to a child that was just killed must fail, not end the test program.
    ::signal (SIGPIPE, SIG_IGN);

    int input[2], output[2];
    // O_CLOEXEC keeps these descriptors out of the child, while the copies made by dup2 do not
    // carry the flag. The child thus does not hold the writing end of its own input, which would
    // hide the end of that input from it.
    if (::pipe2 (input, O_CLOEXEC) != 0 || ::pipe2 (output, O_CLOEXEC) != 0)
        throw std::runtime_error ("cannot create pipes");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);

    // The pointers refer to the strings in arguments, which outlive the call; the list has to end
    // with null.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    pid_t child = -1;
    const int spawned = ::posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    ::close (input[0]);
    ::close (output[1]);
    // The child's ends were closed above because a writing end left open here would keep read from
    // reporting that the child has gone.
    toChild = input[1];
    fromChild = output[0];

    if (spawned != 0)
    {
        ::close (toChild);
        ::close (fromChild);
        throw std::runtime_error ("cannot start " + arguments.front());
    }
    processId = static_cast<std::uint32_t> (child);
    running = true;
}

ChildProcess::~ChildProcess()
{
    kill();
    ::close (toChild);
    ::close (fromChild);
}

void ChildProcess::writeLine (const std::string& line)
{
    const auto text = line + "\n";
    if (! running || ::write (toChild, text.data(), text.size()) != static_cast<ssize_t> (text.size()))
        throw std::runtime_error ("cannot send \"" + line + "\" to \"" + commandLine + "\"");
    lastSent = line;
}

ChildProcess::Output ChildProcess::receive (std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
    pollfd ready { fromChild, POLLIN, 0 };
    // poll does the waiting, so that read cannot block past the deadline. Less than a whole
    // millisecond left counts as nothing left.
    if (left <= 0 || ::poll (&ready, 1, static_cast<int> (left)) <= 0)
        return Output::none;

    char chunk[4096];
    const auto got = ::read (fromChild, chunk, sizeof (chunk));
    // 0 means end of file: the writing end is closed and everything written has been read.
    if (got <= 0)
        return Output::gone;
    pending.append (chunk, static_cast<std::size_t> (got));
    return Output::received;
}

void ChildProcess::kill()
{
    if (! running)
        return;
    ::kill (static_cast<pid_t> (processId), SIGKILL);
    // SIGKILL cannot be caught and also ends a halted child, so this wait does not depend on the
    // child's help.
    waitForExit();
}

void ChildProcess::stop()
{
    if (running)
        ::kill (static_cast<pid_t> (processId), SIGSTOP);
}

void ChildProcess::resume()
{
    if (running)
        ::kill (static_cast<pid_t> (processId), SIGCONT);
}

void ChildProcess::waitForExit()
{
    if (! running)
        return;
    ::waitpid (static_cast<pid_t> (processId), nullptr, 0);
    // After the wait the system may give the process id to another program, so no signal may be
    // sent to it any more.
    running = false;
}
} // namespace zarvek::test
