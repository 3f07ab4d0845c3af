/*
 * Runs a program with its standard input and output tied to two pipes, so a test can send it lines
 * and collect its output under a deadline. The constructor makes the pipes and the process,
 * writeLine fills one pipe, and receive polls the other and appends to the pending text. The
 * running flag, cleared once the process has ended, decides whether sending, killing, stopping and
 * resuming still act.
 */
#include "support/ChildProcess.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <windows.h>

namespace zarvek::test
{
namespace
{
    // How often a read looks for output: pipes on Windows cannot be waited on with a timeout.
    constexpr auto pollInterval = std::chrono::milliseconds (1);

    std::wstring widen (const std::string& text)
    {
        // The first call measures, the second converts. The length is passed explicitly, so no
        // terminator is counted, and empty text gives a length of 0 and an empty result.
        const int length = ::MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0);
        std::wstring wide ((std::size_t) length, L'\0');
        ::MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), wide.data(), length);
        return wide;
    }

    /** Arguments as one command line; each quoted, as none of ours holds a quote. */
    std::wstring commandLineOf (const std::vector<std::string>& arguments)
    {
        std::wstring line;
        for (const auto& argument : arguments)
            line += (line.empty() ? L"\"" : L" \"") + widen (argument) + L"\"";
        return line;
    }
} // namespace

ChildProcess::ChildProcess (const std::vector<std::string>& arguments) : commandLine (joined (arguments))
{
    // TRUE makes both ends of both pipes inheritable, so the parent's ends must have that taken
    // away again. A child holding the writing end of its own input would never see that input end.
    SECURITY_ATTRIBUTES inherited { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (! ::CreatePipe (&childInput, &toChild, &inherited, 0) || ! ::CreatePipe (&fromChild, &childOutput, &inherited, 0))
        throw std::runtime_error ("cannot create pipes");
    // Our ends stay with us.
    ::SetHandleInformation (toChild, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation (fromChild, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    // With this flag the child takes its three standard handles from here; its error output goes
    // wherever ours goes.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle (STD_ERROR_HANDLE);

    auto commandLine = commandLineOf (arguments);
    PROCESS_INFORMATION started {};
    // The child's ends are closed here whether or not it started. If our copy of the output's
    // writing end stayed open, the pipe would never break when the child exits, and receive could
    // not report it gone.
    const bool created = ::CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
    ::CloseHandle (childInput);
    ::CloseHandle (childOutput);
    if (! created)
    {
        ::CloseHandle (toChild);
        ::CloseHandle (fromChild);
        throw std::runtime_error ("cannot start " + arguments.front());
    }

    process = started.hProcess;
    thread = started.hThread;
    processId = started.dwProcessId;
    running = true;
}

ChildProcess::~ChildProcess()
{
    // Ends and awaits the child while the process handle is still valid.
    kill();
    for (void* handle : { process, thread, toChild, fromChild })
        ::CloseHandle (handle);
}

void ChildProcess::writeLine (const std::string& line)
{
    const auto text = line + "\n";
    DWORD written = 0;
    if (! running || ! ::WriteFile (toChild, text.data(), (DWORD) text.size(), &written, nullptr) || written != text.size())
        throw std::runtime_error ("cannot send \"" + line + "\" to \"" + commandLine + "\"");
    lastSent = line;
}

ChildProcess::Output ChildProcess::receive (std::chrono::steady_clock::time_point deadline)
{
    DWORD available = 0;
    for (;;)
    {
        // Looking comes before the clock, so output already waiting is returned even after the
        // deadline, and a deadline in the past means a single look without sleeping.
        if (! ::PeekNamedPipe (fromChild, nullptr, 0, nullptr, &available, nullptr))
            return Output::gone;
        if (available > 0)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return Output::none;
        std::this_thread::sleep_for (pollInterval);
    }

    char chunk[4096];
    DWORD got = 0;
    // Asks for no more than the peek reported, so the read does not block. A backlog of 10000
    // bytes takes three calls: 4096, 4096 and 1808. The parentheses around std::min keep a macro
    // of that name from windows.h out.
    if (! ::ReadFile (fromChild, chunk, (std::min) (available, static_cast<DWORD> (sizeof (chunk))), &got, nullptr) || got == 0)
        return Output::gone;
    pending.append (chunk, got);
    return Output::received;
}

void ChildProcess::kill()
{
    if (! running)
        return;
    ::TerminateProcess (process, 1);
    // Termination is only requested by the call above; the process may still be ending when it
    // returns.
    waitForExit();
}

void ChildProcess::stop()
{
    // Halts the child's first thread alone. Windows counts suspensions, so two stops need two
    // resumes.
    if (running)
        ::SuspendThread (thread);
}

void ChildProcess::resume()
{
    if (running)
        ::ResumeThread (thread);
}

void ChildProcess::waitForExit()
{
    // Waits without a limit, so a stopped child must be resumed or killed first. Later calls
    // return at once.
    if (! running)
        return;
    ::WaitForSingleObject (process, INFINITE);
    running = false;
}
} // namespace zarvek::test
