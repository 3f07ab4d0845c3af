// Running a program from a test: its output and exit code, whatever the processes it
// started do with that output afterwards.

#include "support/processes/Command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
TEST (RunCommand, EndsWhenTheProgramEndsThoughAProcessItStartedKeepsItsOutputOpen)
{
    // The program leaves behind a process holding its output until this test lets it go,
    // as a Wine service that a Windows program starts on demand does.
    const auto fifo = std::filesystem::temp_directory_path() / ("zarvek-command-test-" + std::to_string (::getpid()));
    ASSERT_EQ (::mkfifo (fifo.c_str(), S_IRUSR | S_IWUSR), 0);

    const auto result = zarvek::test::runCommand ({ "sh", "-c", "cat \"$0\" > /dev/null & echo done; exit 3", fifo.string() });
    EXPECT_EQ (result.out, "done\n");
    EXPECT_EQ (result.exitCode, 3);

    // A writer that comes and goes ends what the process left behind reads.
    std::ofstream (fifo.string()).close();
    std::filesystem::remove (fifo);
}

/** The program gets this process's environment with the settings over it: a setting
    replaces a variable of the same name, adds one that is missing, and leaves the rest. */
TEST (RunCommand, SettingsGoOverThisProcesssEnvironment)
{
    ::setenv ("ZARVEK_COMMAND_TEST_KEPT", "kept", 1);
    ::setenv ("ZARVEK_COMMAND_TEST_REPLACED", "old", 1);
    ::unsetenv ("ZARVEK_COMMAND_TEST_ADDED");

    const auto result = zarvek::test::runCommand (
        { "sh", "-c", "echo \"$ZARVEK_COMMAND_TEST_KEPT $ZARVEK_COMMAND_TEST_REPLACED $ZARVEK_COMMAND_TEST_ADDED\"" },
        { "ZARVEK_COMMAND_TEST_REPLACED=new=value", "ZARVEK_COMMAND_TEST_ADDED=added" });
    EXPECT_EQ (result.out, "kept new=value added\n");
    EXPECT_EQ (std::string (::getenv ("ZARVEK_COMMAND_TEST_REPLACED")), "old") << "this process's own stays";

    ::unsetenv ("ZARVEK_COMMAND_TEST_KEPT");
    ::unsetenv ("ZARVEK_COMMAND_TEST_REPLACED");
}
} // namespace
