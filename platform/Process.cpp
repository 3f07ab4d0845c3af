#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    /** The state letter of /proc/<pid>/stat, or 0 when it cannot be read. */
    char processState (std::uint32_t processId)
    {
        char path[48];
        std::snprintf (path, sizeof (path), "/proc/%u/stat", processId);

        FILE* file = std::fopen (path, "re");
        if (file == nullptr)
            return 0;

        char line[512] {};
        const auto length = std::fread (line, 1, sizeof (line) - 1, file);
        std::fclose (file);
        line[length] = 0;

        // The command name in parentheses may itself hold ") ": the state follows the last one.
        const char* close = std::strrchr (line, ')');
        return (close != nullptr && close[1] == ' ') ? close[2] : 0;
    }
} // namespace

std::uint32_t currentProcessId() noexcept
{
    return static_cast<std::uint32_t> (::getpid());
}

bool isProcessAlive (std::uint32_t processId) noexcept
{
    // 0 and ids above INT_MAX name no process; passed to kill they would mean a
    // whole process group, or every process.
    if (processId == 0 || processId > static_cast<std::uint32_t> (INT_MAX))
        return false;

    if (::kill (static_cast<pid_t> (processId), 0) != 0 && errno == ESRCH)
        return false;

    const char state = processState (processId);
    return state != 'Z' && state != 'X' && state != 'x';
}
} // namespace zarvek::platform
