/*
 * Talks to a child program in lines: post writes a command, receive parses one line of its output
 * as JSON, and send does both. Each post needs its own receive, or the next send returns an older
 * reply.
 */
#include "support/ConsoleAgentProcess.h"

#include <stdexcept>

namespace zarvek::test
{
namespace
{
    std::vector<std::string> commandLine (const std::string& program, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command { program };
        command.insert (command.end(), arguments.begin(), arguments.end());
        return command;
    }
} // namespace

ConsoleAgentProcess::ConsoleAgentProcess (const std::string& program, const std::vector<std::string>& arguments)
    : process (commandLine (program, arguments))
{
}

ConsoleAgentProcess::~ConsoleAgentProcess()
{
    // Quitting closes the agent's segments, so that a test leaves nothing behind.
    try
    {
        // Parsing or a missing reply can throw, and an exception that left the destructor would
        // terminate the test program.
        quit();
    }
    catch (const std::exception&)
    {
    }
}

void ConsoleAgentProcess::post (const std::string& command)
{
    process.writeLine (command);
}

nlohmann::json ConsoleAgentProcess::receive()
{
    return nlohmann::json::parse (process.readLine());
}

nlohmann::json ConsoleAgentProcess::send (const std::string& command)
{
    post (command);
    return receive();
}

void ConsoleAgentProcess::quit()
{
    if (! process.isRunning())
        return;
    // A stopped agent would never read the command.
    resume();
    send ("quit");
    process.waitForExit();
}
} // namespace zarvek::test
