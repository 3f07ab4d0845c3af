/*
 * Feeds fixed texts in the form of /proc/cpuinfo and os-release to the parsing functions, so their
 * results do not depend on the machine. A last test reads the real system and compares it with
 * what sysconf reports, using bounds where the exact value is unknown.
 */
#include "platform/SystemInformation.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>
#include <unistd.h>

namespace
{
using namespace zarvek::platform;

// Two processors with two hardware threads each, as /proc/cpuinfo lists them.
const char* hyperThreadedCpuInfo =
    "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:   Intel(R) Core(TM) i5 Example  \nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i5 Example\nphysical id\t: 0\ncore id\t\t: 1\n\n"
    "processor\t: 2\nmodel name\t: Intel(R) Core(TM) i5 Example\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 3\nmodel name\t: Intel(R) Core(TM) i5 Example\nphysical id\t: 0\ncore id\t\t: 1\n";

// Two sockets whose cores carry the same core ids.
const char* twoSocketCpuInfo =
    "processor : 0\nphysical id : 0\ncore id : 0\n\nprocessor : 1\nphysical id : 1\ncore id : 0\n";

// Small ARM boards give neither a model name nor core ids.
const char* armCpuInfo = "processor\t: 0\nBogoMIPS\t: 108.00\n\nprocessor\t: 1\nBogoMIPS\t: 108.00\n\nHardware\t: BCM2835\n";

TEST (CpuInfo, BrandIsTheFirstModelNameTrimmed)
{
    // Only the first entry carries extra spaces around the name, so this shows both the choice and
    // the trimming.
    EXPECT_EQ (cpuBrandFromCpuInfo (hyperThreadedCpuInfo), "Intel(R) Core(TM) i5 Example");
    EXPECT_EQ (cpuBrandFromCpuInfo (armCpuInfo), "");
    EXPECT_EQ (cpuBrandFromCpuInfo (""), "");
}

TEST (CpuInfo, CountsCoresAndHardwareThreads)
{
    struct Case
    {
        const char* text;
        int physical, logical;
    };
    // A core is a distinct pair of physical id and core id. Four processors with the pairs 0/0,
    // 0/1, 0/0, 0/1 give 2 cores; 0/0 and 1/0 give 2 as well. Without ids each processor counts as
    // a core.
    for (const auto& c : { Case { hyperThreadedCpuInfo, 2, 4 }, Case { twoSocketCpuInfo, 2, 2 }, Case { armCpuInfo, 2, 2 },
                           Case { "", 0, 0 } })
    {
        // Starts at -1 so that an output left unwritten cannot pass for the 0 expected of an empty
        // text.
        int physical = -1, logical = -1;
        countProcessors (c.text, physical, logical);
        EXPECT_EQ (physical, c.physical);
        EXPECT_EQ (logical, c.logical);
    }
}

TEST (OperatingSystemName, NamesTheDistributionAndTheKernel)
{
    // PRETTY_NAME wins over NAME although it comes later, and the quotes and the kernel's line end
    // are dropped.
    EXPECT_EQ (operatingSystemName ("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "6.1.0-18-amd64\n"),
               "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    EXPECT_EQ (operatingSystemName ("NAME=Alpine\n", "6.6.1"), "Alpine, Linux 6.6.1");
    // With no distribution and no release, neither a comma nor a space is left over.
    EXPECT_EQ (operatingSystemName ("", ""), "Linux");
}

TEST (SystemInformationOfThisMachine, AgreesWithTheScheduler)
{
    const auto info = readSystemInformation();
    // Counts configured processors, including any that are offline at the moment.
    EXPECT_EQ (info.logicalProcessors, (int) ::sysconf (_SC_NPROCESSORS_CONF));
    EXPECT_GE (info.physicalCores, 1);
    EXPECT_LE (info.physicalCores, info.logicalProcessors);
    EXPECT_GT (info.totalMemoryBytes, 64ull << 20);
    EXPECT_NE (info.operatingSystem.find ("Linux"), std::string::npos);
}
} // namespace
