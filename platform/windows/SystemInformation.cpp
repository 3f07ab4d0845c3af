/*
 * Gathers the Windows name, processor brand, core counts and physical memory into one
 * SystemInformation. A source that fails costs just its own field: the name becomes "Unknown OS",
 * the brand stays empty, the counts come from a plainer call and the memory keeps the value the
 * struct starts with. Nothing is kept between calls, so each one asks the system anew.
 */
#include "platform/SystemInformation.h"

#include <bitset>
#include <cpuid.h>
#include <cstring>
#include <vector>
#include <windows.h>

namespace zarvek::platform
{
namespace
{
    // The first Windows 11 build: it still reports itself as version 10.0.
    constexpr unsigned firstWindows11Build = 22000;
    // The processor's brand string: 48 characters from three extended leaves.
    constexpr unsigned brandLeaves[] = { 0x80000002u, 0x80000003u, 0x80000004u };

    std::string trim (const std::string& text)
    {
        // Text of nothing but blanks ends here, so the search from the back is sure to find a
        // character. For "  AB " the first is 2 and the last 3, which gives a length of 2.
        const auto first = text.find_first_not_of (" \t\r\n");
        if (first == std::string::npos)
            return {};
        return text.substr (first, text.find_last_not_of (" \t\r\n") - first + 1);
    }

    std::string cpuBrand()
    {
        // The call answers the highest extended leaf, or 0 without any; below the third brand leaf
        // there is no complete string to read.
        if (__get_cpuid_max (0x80000000u, nullptr) < brandLeaves[2])
            return {};

        // Three leaves of 16 bytes fill 48; the 49th stays zero and ends the string.
        char brand[49] {};
        for (int leaf = 0; leaf < 3; ++leaf)
        {
            unsigned registers[4] {};
            __get_cpuid (brandLeaves[leaf], &registers[0], &registers[1], &registers[2], &registers[3]);
            // Leaf 0 lands at byte 0, leaf 1 at 16 and leaf 2 at 32, with the four registers in
            // the order the text runs.
            std::memcpy (brand + leaf * sizeof (registers), registers, sizeof (registers));
        }
        return trim (brand);
    }

    /** The true version: the plain version calls answer what the program's manifest allows. */
    std::string operatingSystem()
    {
        using GetVersion = LONG (WINAPI*) (OSVERSIONINFOW*);
        OSVERSIONINFOW version {};
        // The system call needs the structure's size filled in beforehand.
        version.dwOSVersionInfoSize = sizeof (version);
        const auto getVersion = reinterpret_cast<GetVersion> (
            reinterpret_cast<void*> (::GetProcAddress (::GetModuleHandleW (L"ntdll.dll"), "RtlGetVersion")));
        // Zero is the success status. Version 0.0 matches no rule of windowsVersionName and so
        // gives its "Unknown OS".
        if (getVersion == nullptr || getVersion (&version) != 0)
            return windowsVersionName (0, 0, 0);
        return windowsVersionName (version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber);
    }

    void countProcessors (int& physicalCores, int& logicalProcessors)
    {
        // The first call has no buffer: it fails on purpose and leaves the needed size in bytes.
        DWORD bytes = 0;
        ::GetLogicalProcessorInformation (nullptr, &bytes);
        std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries (bytes / sizeof (SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
        if (entries.empty() || ! ::GetLogicalProcessorInformation (entries.data(), &bytes))
        {
            // This call does not tell cores from hardware threads, so both counts get the same
            // number.
            SYSTEM_INFO system {};
            ::GetNativeSystemInfo (&system);
            physicalCores = logicalProcessors = (int) system.dwNumberOfProcessors;
            return;
        }

        physicalCores = logicalProcessors = 0;
        for (const auto& entry : entries)
        {
            if (entry.Relationship != RelationProcessorCore)
                continue;
            // There is one such entry for a physical core, and its mask has a bit for each logical
            // processor on it: a mask of binary 11 adds one core and two processors.
            ++physicalCores;
            logicalProcessors += (int) std::bitset<64> (entry.ProcessorMask).count();
        }
    }
} // namespace

std::string windowsVersionName (unsigned major, unsigned minor, unsigned build)
{
    // The build alone parts the two: 19045 gives "Windows 10" and 22000 "Windows 11".
    if (major == 10 && minor == 0)
        return build >= firstWindows11Build ? "Windows 11" : "Windows 10";
    if (major == 6 && minor == 3)
        return "Windows 8.1";
    if (major == 6 && minor == 2)
        return "Windows 8.0";
    if (major == 6 && minor == 1)
        return "Windows 7";
    if (major == 6 && minor == 0)
        return "Windows Vista";
    if (major == 5 && (minor == 1 || minor == 2))
        return "Windows XP";
    if (major == 5 && minor == 0)
        return "Windows 2000";
    return "Unknown OS";
}

SystemInformation readSystemInformation()
{
    SystemInformation info;
    info.operatingSystem = operatingSystem();
    info.cpuBrand = cpuBrand();
    countProcessors (info.physicalCores, info.logicalProcessors);

    MEMORYSTATUSEX memory {};
    // The call fails unless the length is set first.
    memory.dwLength = sizeof (memory);
    if (::GlobalMemoryStatusEx (&memory))
        info.totalMemoryBytes = memory.ullTotalPhys;
    return info;
}
} // namespace zarvek::platform
