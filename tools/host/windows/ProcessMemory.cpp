/*
 * Asks Windows for the process's largest working set so far and returns it in whole kilobytes,
 * rounded down, or 0 when the query fails.
 */
#include "tools/host/ProcessMemory.h"

#include <windows.h>
#include <psapi.h>

namespace zarvek::host
{
long peakResidentKilobytes()
{
    constexpr long bytesPerKilobyte = 1024;
    PROCESS_MEMORY_COUNTERS counters {};
    if (! ::GetProcessMemoryInfo (::GetCurrentProcess(), &counters, sizeof (counters)))
        return 0;
    return static_cast<long> (counters.PeakWorkingSetSize / bytesPerKilobyte);
}
} // namespace zarvek::host
