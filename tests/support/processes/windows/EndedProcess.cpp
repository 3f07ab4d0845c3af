/*
 * Starts copies of the running test program as child processes, to supply process ids whose state
 * is known: alive, ended, or ended with a handle still open. Both kinds of child come from one
 * start helper; one is left suspended, the other runs to its end with no test selected. Whoever
 * receives a process handle must close it.
 */
#include "support/processes/EndedProcess.h"

#include <stdexcept>
#include <string>
#include <windows.h>

namespace zarvek::test
{
namespace
{
    /** This test program again, told to run no test. */
    PROCESS_INFORMATION startThisProgram (DWORD flags)
    {
        wchar_t program[MAX_PATH] {};
        ::GetModuleFileNameW (nullptr, program, MAX_PATH);
        // The quotes keep a path with spaces in one piece. The filter excludes all tests, so the
        // child ends by itself instead of running the suite and starting children again.
        std::wstring commandLine = L"\"" + std::wstring (program) + L"\" --gtest_filter=-*";

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        PROCESS_INFORMATION started {};
        if (! ::CreateProcessW (program, commandLine.data(), nullptr, nullptr, FALSE, flags | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
            throw std::runtime_error ("cannot start a child process");
        ::CloseHandle (started.hThread);
        return started;
    }

    // The returned handle is still open, and while it is, Windows does not give the id to another
    // process.
    HANDLE startChildThatExits (std::uint32_t& id)
    {
        const auto started = startThisProgram (0);
        ::WaitForSingleObject (started.hProcess, INFINITE);
        id = started.dwProcessId;
        return started.hProcess;
    }

    /** Halted before its first instruction, so it neither runs nor ends by itself. */
    struct HaltedChild
    {
        HaltedChild() : started (startThisProgram (CREATE_SUSPENDED)) {}
        ~HaltedChild()
        {
            ::TerminateProcess (started.hProcess, 0);
            ::CloseHandle (started.hProcess);
        }
        PROCESS_INFORMATION started;
    };
} // namespace

std::uint32_t livingProcessId()
{
    // Started on the first call and shared by later ones; ended when this program's static objects
    // are destroyed.
    static const HaltedChild child;
    return child.started.dwProcessId;
}

std::uint32_t endedProcessId()
{
    std::uint32_t id = 0;
    ::CloseHandle (startChildThatExits (id));
    return id;
}

ZombieProcess::ZombieProcess()
    : handle (startChildThatExits (childId))
{
}

ZombieProcess::~ZombieProcess()
{
    ::CloseHandle (handle);
}
} // namespace zarvek::test
