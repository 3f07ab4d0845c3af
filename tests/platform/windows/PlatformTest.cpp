// What only the Windows implementation of the platform layer does.
#include "platform/DocumentOpener.h"
#include "platform/SystemInformation.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace
{
TEST (WindowsVersionName, NamesTheVersionsTheProductMenuKnows)
{
    // The build number is part of each row because the version number alone does not separate the
    // last systems: 10.0 build 21999 must read as Windows 10 and 10.0 build 22000 as Windows 11.
    // Versions 4.0, 6.4 and 11.0 check that a number outside the known ones gives "Unknown OS" and
    // not its nearest neighbour.
    struct Row
    {
        unsigned major, minor, build;
        const char* name;
    };
    const Row rows[] = {
        { 5, 0, 2195, "Windows 2000" },   { 5, 1, 2600, "Windows XP" },     { 5, 2, 3790, "Windows XP" },
        { 6, 0, 6002, "Windows Vista" },  { 6, 1, 7601, "Windows 7" },      { 6, 2, 9200, "Windows 8.0" },
        { 6, 3, 9600, "Windows 8.1" },    { 10, 0, 19045, "Windows 10" },   { 10, 0, 21999, "Windows 10" },
        { 10, 0, 22000, "Windows 11" },   { 10, 0, 26100, "Windows 11" },   { 4, 0, 1381, "Unknown OS" },
        { 6, 4, 9841, "Unknown OS" },     { 11, 0, 0, "Unknown OS" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (zarvek::platform::windowsVersionName (row.major, row.minor, row.build), row.name)
            << row.major << "." << row.minor << " build " << row.build;
}

TEST (WindowsSystemInformation, ReadsTheMachine)
{
    const auto system = zarvek::platform::readSystemInformation();
    EXPECT_NE (system.operatingSystem, "Unknown OS");
    // Simultaneous multithreading shows one core as several logical processors, so the two counts
    // may be equal or the first larger.
    EXPECT_GE (system.logicalProcessors, system.physicalCores);
    EXPECT_GE (system.physicalCores, 1);
    EXPECT_GT (system.totalMemoryBytes, 0u);
    // An empty brand is accepted, and the guard also keeps front() and back() off an empty string,
    // where they are undefined.
    if (! system.cpuBrand.empty())
        EXPECT_TRUE (system.cpuBrand.front() != ' ' && system.cpuBrand.back() != ' ') << "trimmed: \"" << system.cpuBrand << "\"";
}

TEST (WindowsDocumentOpener, NeverStartsAProgram)
{
    wchar_t self[MAX_PATH] {};
    ::GetModuleFileNameW (nullptr, self, MAX_PATH);
    // A UTF-16 unit takes at most three bytes in UTF-8, so this holds the longest converted path;
    // the length -1 below converts the terminator too.
    char program[MAX_PATH * 3] {};
    ::WideCharToMultiByte (CP_UTF8, 0, self, -1, program, sizeof (program), nullptr, nullptr);

    EXPECT_FALSE (zarvek::platform::openWithDefaultApplication (program)) << "a program, named as it is";
    EXPECT_FALSE (zarvek::platform::openWithDefaultApplication ("C:\\no such folder\\manual.pdf")) << "a document that is not there";
    EXPECT_FALSE (zarvek::platform::openWithDefaultApplication ("file:///C:/Windows/notepad.exe")) << "not a web address";
}
} // namespace
