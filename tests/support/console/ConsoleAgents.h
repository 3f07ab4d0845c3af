#pragma once

#include "support/console/ConsoleAgentProcess.h"
#include "support/console/IpcNamespace.h"
#include "support/processes/ConditionWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarvek::test
{
/** Console agents of one test, in the test's own IPC namespace. */
class ConsoleAgents : public testing::Test
{
protected:
    using json = nlohmann::json;

    ConsoleAgentProcess& start()
    {
        return *agents.emplace_back (std::make_unique<ConsoleAgentProcess> (agentProgram, agentArguments));
    }

    /** Starts an agent and opens it as a PRE or a BUS; returns the open reply. */
    json open (ConsoleAgentProcess& agent, const std::string& role, const std::string& name)
    {
        const auto reply = agent.send ("open " + role + " " + name);
        EXPECT_TRUE (reply.value ("ok", false)) << reply.dump();
        return reply;
    }

    /** Opens a BUS named "Mix" and a PRE of the given name and switches the PRE into the
        BUS's console, as a user joins them. */
    void joinConsole (ConsoleAgentProcess& bus, ConsoleAgentProcess& pre, const std::string& preName)
    {
        const std::string group = open (bus, "bus", "Mix")["group"];
        open (pre, "pre", preName);
        EXPECT_TRUE (pre.send ("switch " + group)["ready"].get<bool>());
    }

    /** Polls the agent's state until the condition holds; returns the last state. */
    json waitForState (ConsoleAgentProcess& agent, const std::function<bool (const json&)>& condition)
    {
        return pollUntil ([&] { return agent.send ("state"); }, condition);
    }

    /** Sends the command until its reply satisfies the condition, as a user
        presses a button again: a directory-lock holder that is preempted on a
        busy machine makes a single attempt do nothing. */
    json sendUntil (ConsoleAgentProcess& agent, const std::string& command, const std::function<bool (const json&)>& condition)
    {
        return pollUntil ([&] { return agent.send (command); }, condition);
    }

    /** A BUS and the PREs in its console, all playing, each PRE at a level, the BUS
        sending PRE DRIVE 6 dB: the console does all that its segments carry. Every PRE
        plays in the console of the one BUS, which counts it alive with its level (compare,
        telemetry); the BUS lists it (directory) with its disconnect and model-link entries,
        and no other; the PRE hears the BUS's PRE DRIVE (tone). */
    static bool consoleWorks (const json& bus, const std::vector<json>& pres)
    {
        const auto& entries = bus["preEntries"];
        const auto listed = [&entries] (const json& pre)
        {
            return std::any_of (entries.begin(), entries.end(), [&pre] (const json& entry)
                                { return entry["id"] == pre["id"] && entry["acceptsDisconnect"].get<bool>() && entry["hasModelLink"].get<bool>(); });
        };
        const auto plays = [&listed] (const json& pre)
        { return listed (pre) && pre["audio"]["active"].get<bool>() && pre["audio"]["busCount"] == 1 && pre["audio"]["preDriveDb"] == 6.0; };

        const auto count = pres.size();
        return entries.size() == count && std::all_of (pres.begin(), pres.end(), plays) && bus["pres"]["alive"] == count
            && bus["audio"]["loadCount"] == count;
    }

    static std::vector<std::string> preNames (const json& busState)
    {
        std::vector<std::string> names;
        for (const auto& entry : busState["preEntries"])
            names.push_back (entry["name"]);
        return names;
    }

    ScopedIpcNamespace space;
    /** How an agent is started: the build's console-agent, unless a test starts another. */
    std::string agentProgram { ZARVEK_CONSOLE_AGENT };
    std::vector<std::string> agentArguments;
    std::vector<std::unique_ptr<ConsoleAgentProcess>> agents;
};
} // namespace zarvek::test
