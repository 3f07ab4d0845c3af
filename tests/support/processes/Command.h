#pragma once

#include <string>
#include <vector>

namespace zarvek::test
{
struct CommandResult
{
    int exitCode = -1;
    std::string out, err;
};

/** Runs a program with arguments (no shell; a name without a slash is looked up in PATH) and collects its output.
    The program gets this process's environment with the settings ("NAME=VALUE") over it. Safe
    to call from several threads at once. */
CommandResult runCommand (const std::vector<std::string>& arguments, const std::vector<std::string>& settings = {});
} // namespace zarvek::test
