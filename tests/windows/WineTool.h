#pragma once

// The Windows build's programs, run under Wine from the build machine's tests.

#include "support/processes/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zarvek::test::wine
{
const std::string windowsBuild = ZARVEK_WINDOWS_BUILD;
const std::string host = windowsBuild + "/zarvek-host.exe";
const std::string consoleAgent = windowsBuild + "/console-agent.exe";
const std::string platformHelper = windowsBuild + "/tests/platform/platform-helper.exe";
const std::string preBundle = windowsBuild + "/vst3/ZARVEK PRE.vst3";
const std::string busBundle = windowsBuild + "/vst3/ZARVEK BUS.vst3";
const std::string allocatingBundle = windowsBuild + "/test-fixtures/Allocating Test.vst3";

/** How a Windows program sees a path of this machine: through Wine's drive Z:, the root. */
inline std::string windowsPath (const std::string& path)
{
    std::string converted = "Z:" + path;
    for (auto& c : converted)
        if (c == '/')
            c = '\\';
    return converted;
}

/** The command line that runs a Windows program under Wine. */
inline std::vector<std::string> underWine (const std::string& program, const std::vector<std::string>& arguments = {})
{
    std::vector<std::string> command { "wine", program };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return command;
}

/** zarvek-host.exe's JSON answer; the test fails when it does not end well. */
inline nlohmann::json hostJson (const std::vector<std::string>& arguments)
{
    const auto result = runCommand (underWine (host, arguments));
    EXPECT_EQ (result.exitCode, 0) << result.err;
    return result.exitCode == 0 ? nlohmann::json::parse (result.out) : nlohmann::json::object();
}
} // namespace zarvek::test::wine
