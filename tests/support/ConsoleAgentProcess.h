#pragma once

#include "support/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zarvek::test
{
/** A console-agent process (or another tool driven the same way, such as
    zarvek-host embed, or an agent started through a launcher such as Wine) with a
    command pipe. Commands get one JSON reply. The process inherits the environment
    (so the test's IPC namespace and display) and is always ended and waited for:
    killed, or asked to quit (killed when it does not answer) at the latest when
    this object goes. */
class ConsoleAgentProcess
{
public:
    explicit ConsoleAgentProcess (const std::string& program, const std::vector<std::string>& arguments = {});
    ~ConsoleAgentProcess();

    ConsoleAgentProcess (const ConsoleAgentProcess&) = delete;
    ConsoleAgentProcess& operator= (const ConsoleAgentProcess&) = delete;

    /** Sends a command and waits for its reply as long as the suite lets the test run;
        throws, naming the command, when the agent does not answer. */
    nlohmann::json send (const std::string& command);

    /** The two halves of send, to have several agents work at the same time. */
    void post (const std::string& command);
    nlohmann::json receive();

    std::uint32_t id() const { return process.id(); }

    void kill() { process.kill(); }     ///< as a crash would, then waited for
    void stop() { process.stop(); }     ///< halted where it is
    void resume() { process.resume(); } ///< goes on after a stop

    /** Asks the agent to quit and waits for it. */
    void quit();

private:
    ChildProcess process;
};
} // namespace zarvek::test
