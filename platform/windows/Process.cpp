#include "platform/Process.h"

#include <windows.h>

namespace zarvek::platform
{
std::uint32_t currentProcessId() noexcept
{
    return static_cast<std::uint32_t> (::GetCurrentProcessId());
}

bool isProcessAlive (std::uint32_t processId) noexcept
{
    const HANDLE process = ::OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        // Only "no such process" is an answer; without access the process may still run.
        return ::GetLastError() != ERROR_INVALID_PARAMETER;

    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess (process, &exitCode) == 0 || exitCode == STILL_ACTIVE;
    ::CloseHandle (process);
    return running;
}

// Every process of a log-on session sees the others' ids alike.
std::uint32_t sessionProcessId() noexcept
{
    return currentProcessId();
}

bool isSessionProcessAlive (std::uint32_t id) noexcept
{
    return isProcessAlive (id);
}

void keepSessionMark() noexcept
{
}
} // namespace zarvek::platform
