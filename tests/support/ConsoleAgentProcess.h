#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>
#include <sys/types.h>

namespace zarvek::test
{
/** A console-agent process (or another tool driven the same way, such as
    zarvek-host embed) with a command pipe. Commands get one JSON reply. The
    process inherits the environment (so the test's IPC namespace and display)
    and is always ended and waited for: killed, or asked to quit (SIGKILL when
    it does not answer) at the latest when this object goes. */
class ConsoleAgentProcess
{
public:
    explicit ConsoleAgentProcess (const std::string& agentPath, const std::vector<std::string>& arguments = {});
    ~ConsoleAgentProcess();

    ConsoleAgentProcess (const ConsoleAgentProcess&) = delete;
    ConsoleAgentProcess& operator= (const ConsoleAgentProcess&) = delete;

    /** Sends a command and waits (at most a generous bound) for its reply;
        throws when the agent does not answer. */
    nlohmann::json send (const std::string& command);

    /** The two halves of send, to have several agents work at the same time. */
    void post (const std::string& command);
    nlohmann::json receive();

    pid_t id() const { return child; }

    void kill();   ///< SIGKILL, then waited for
    void stop();   ///< SIGSTOP
    void resume(); ///< SIGCONT

    /** Asks the agent to quit and waits for it. */
    void quit();

private:
    void reap();

    pid_t child = -1;
    int toAgent = -1;
    int fromAgent = -1;
    std::string pending;
};
} // namespace zarvek::test
