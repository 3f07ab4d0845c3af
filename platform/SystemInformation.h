#pragma once

#include <cstdint>
#include <string>

namespace zarvek::platform
{
/** What a support request needs to know about the machine. */
struct SystemInformation
{
    std::string operatingSystem; ///< "Windows 10", "Windows 11"; or distribution and kernel, e.g. "Debian GNU/Linux 12 (bookworm), Linux 6.1.0"
    std::string cpuBrand;        ///< the processor's model name; empty when the system does not say
    int physicalCores = 0;
    int logicalProcessors = 0;
    std::uint64_t totalMemoryBytes = 0;
};

/** On Windows from the system's version, the processor's brand string, its
    processor list and GlobalMemoryStatusEx; elsewhere from /proc/cpuinfo,
    /etc/os-release, the kernel's release and sysinfo. */
SystemInformation readSystemInformation();

#if defined(_WIN32)
/** The product name of a Windows version ("Windows 10"; "Unknown OS" for others);
    build 22000 and later of version 10.0 is Windows 11. */
std::string windowsVersionName (unsigned major, unsigned minor, unsigned build);
#else
// The readers, on the files' text, for the parts that need parsing.

/** The first "model name" line's value, trimmed; empty when there is none. */
std::string cpuBrandFromCpuInfo (const std::string& cpuInfo);

/** Logical processors are the "processor" entries; physical cores the distinct
    (physical id, core id) pairs, or the logical count where those are not given. */
void countProcessors (const std::string& cpuInfo, int& physicalCores, int& logicalProcessors);

/** "PRETTY_NAME, Linux <release>"; the parts that are missing are left out. */
std::string operatingSystemName (const std::string& osRelease, const std::string& kernelRelease);
#endif
} // namespace zarvek::platform
