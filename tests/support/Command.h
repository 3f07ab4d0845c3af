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

/** Runs a program with arguments (no shell; a name without a slash is looked up in PATH) and collects its output. */
CommandResult runCommand (const std::vector<std::string>& arguments);
} // namespace zarvek::test
