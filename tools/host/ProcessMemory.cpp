/*
 * Reads the peak resident size from getrusage, which Linux gives in kilobytes.
 */
#include "ProcessMemory.h"

#include <sys/resource.h>

namespace zarvek::host
{
long peakResidentKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace zarvek::host
