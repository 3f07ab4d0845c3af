/*
 * Gathers operating system, processor and memory facts on Linux from /proc, /etc/os-release and
 * sysinfo. readSystemInformation does the reading and passes whole texts to the parsers, which
 * open no files themselves. A file that cannot be read arrives as empty text, which the parsers
 * turn into an empty brand, zero counts or a shorter system name, never an error.
 */
#include "platform/SystemInformation.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <utility>

namespace zarvek::platform
{
namespace
{
    std::string readFile (const char* path)
    {
        std::ifstream file (path);
        std::ostringstream text;
        // Streams to the end without asking for a size, since /proc files report a size of zero. A
        // file that did not open adds nothing, so the result is empty.
        text << file.rdbuf();
        return text.str();
    }

    std::string trim (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t\r\n");
        if (first == std::string::npos)
            return {};
        const auto last = text.find_last_not_of (" \t\r\n");
        return text.substr (first, last - first + 1);
    }

    /** Splits "key : value" lines of /proc/cpuinfo. */
    bool splitField (const std::string& line, std::string& key, std::string& value)
    {
        // Only the first colon splits, so a value may contain more of them.
        const auto colon = line.find (':');
        if (colon == std::string::npos)
            return false;
        key = trim (line.substr (0, colon));
        value = trim (line.substr (colon + 1));
        return true;
    }

    /** The value of KEY=value in os-release, without its quotes. */
    std::string osReleaseValue (const std::string& osRelease, const std::string& key)
    {
        std::istringstream lines (osRelease);
        for (std::string line; std::getline (lines, line);)
        {
            // The match must start the line and include the equals sign, so NAME does not pick up
            // PRETTY_NAME=.
            if (line.rfind (key + "=", 0) != 0)
                continue;
            auto value = trim (line.substr (key.size() + 1));
            // The length check keeps a lone quote from counting as its own closing one.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr (1, value.size() - 2);
            return value;
        }
        return {};
    }
} // namespace

std::string cpuBrandFromCpuInfo (const std::string& cpuInfo)
{
    std::istringstream lines (cpuInfo);
    std::string key, value;
    for (std::string line; std::getline (lines, line);)
        if (splitField (line, key, value) && key == "model name")
            return value;
    return {};
}

void countProcessors (const std::string& cpuInfo, int& physicalCores, int& logicalProcessors)
{
    std::istringstream lines (cpuInfo);
    std::set<std::pair<std::string, std::string>> cores;
    std::string key, value, physicalId, coreId;
    bool coreDetailsGiven = false;
    logicalProcessors = 0;

    const auto finishProcessor = [&]
    {
        // Core ids repeat from one package to the next, so a core is known only by the pair. Two
        // packages with cores 0 and 1, two threads each, give 8 logical processors but 4 pairs.
        if (! coreId.empty())
        {
            cores.insert ({ physicalId, coreId });
            coreDetailsGiven = true;
        }
        physicalId.clear();
        coreId.clear();
    };

    for (std::string line; std::getline (lines, line);)
    {
        if (! splitField (line, key, value))
            continue;
        if (key == "processor")
        {
            // A new entry closes the one before it; the first call finds no ids and adds nothing.
            finishProcessor();
            ++logicalProcessors;
        }
        else if (key == "physical id")
        {
            physicalId = value;
        }
        else if (key == "core id")
        {
            coreId = value;
        }
    }
    // No further "processor" line follows the last entry, so it is closed here.
    finishProcessor();

    physicalCores = coreDetailsGiven ? (int) cores.size() : logicalProcessors;
}

std::string operatingSystemName (const std::string& osRelease, const std::string& kernelRelease)
{
    auto distribution = osReleaseValue (osRelease, "PRETTY_NAME");
    if (distribution.empty())
        distribution = osReleaseValue (osRelease, "NAME");

    const auto kernel = trim (kernelRelease);
    const auto kernelName = kernel.empty() ? std::string ("Linux") : "Linux " + kernel;
    return distribution.empty() ? kernelName : distribution + ", " + kernelName;
}

SystemInformation readSystemInformation()
{
    SystemInformation info;
    info.operatingSystem = operatingSystemName (readFile ("/etc/os-release"), readFile ("/proc/sys/kernel/osrelease"));

    const auto cpuInfo = readFile ("/proc/cpuinfo");
    info.cpuBrand = cpuBrandFromCpuInfo (cpuInfo);
    countProcessors (cpuInfo, info.physicalCores, info.logicalProcessors);
    if (info.logicalProcessors == 0)
    {
        // /proc is not mounted: the scheduler still knows how many processors run.
        info.logicalProcessors = std::max (1, (int) ::sysconf (_SC_NPROCESSORS_ONLN));
        info.physicalCores = info.logicalProcessors;
    }

    struct sysinfo memory {};
    // totalram counts units of mem_unit bytes; widening it first keeps the product from
    // overflowing where long has 32 bits. On failure the total stays 0.
    if (::sysinfo (&memory) == 0)
        info.totalMemoryBytes = (std::uint64_t) memory.totalram * memory.mem_unit;
    return info;
}
} // namespace zarvek::platform
