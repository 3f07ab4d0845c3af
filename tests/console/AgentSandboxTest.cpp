// Instances in a PID namespace of their own beside instances outside it, sharing the session's
// shared memory, as a host that sandboxes its plug-ins runs them: they form one console with
// the others, one killed inside is reaped, and one killed inside while it holds the directory
// lock leaves the console working.

#include "support/ConsoleAgents.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using json = nlohmann::json;

enum class Sandboxed
{
    bus,
    pre
};

struct SandboxCase
{
    const char* what;
    Sandboxed sandboxed;
};

void PrintTo (const SandboxCase& c, std::ostream* os) { *os << c.what; }

/** How a program is started in a PID namespace of its own: as root directly, as another user
    inside a user namespace that maps the user to itself (object names keep the user's id). */
std::vector<std::string> sandboxLauncher()
{
    std::vector<std::string> words;
    if (::geteuid() != 0)
        words = { "--user", "--map-current-user" };
    words.insert (words.end(), { "--pid", "--fork", "--kill-child" });
    return words;
}

bool systemMakesSandboxes()
{
    std::string command = "unshare";
    for (const auto& word : sandboxLauncher())
        command += " " + word;
    return std::system ((command + " true 2>/dev/null").c_str()) == 0;
}

class SandboxedInstances : public zarvek::test::ConsoleAgents, public testing::WithParamInterface<SandboxCase>
{
protected:
    void SetUp() override
    {
        if (! systemMakesSandboxes())
            GTEST_SKIP() << "this system makes no PID namespace here";
    }

    zarvek::test::ConsoleAgentProcess& startSandboxed()
    {
        auto arguments = sandboxLauncher();
        arguments.push_back (ZARVEK_CONSOLE_AGENT);
        return *agents.emplace_back (std::make_unique<zarvek::test::ConsoleAgentProcess> ("unshare", arguments));
    }

    zarvek::test::ConsoleAgentProcess& startAs (Sandboxed who) { return GetParam().sandboxed == who ? startSandboxed() : start(); }

    /** A PRE playing at a level in the BUS's console, its housekeeping running. */
    void play (zarvek::test::ConsoleAgentProcess& pre, const std::string& name)
    {
        open (pre, "pre", name);
        pre.send ("switch " + group);
        ASSERT_TRUE (pre.send ("audio start")["ok"].get<bool>());
        pre.send ("level 1 0.5");
        ASSERT_TRUE (pre.send ("timer start")["ok"].get<bool>());
    }

    /** The BUS and the PREs form one console; how long it took to. */
    long long millisecondsUntilWorks (const std::vector<zarvek::test::ConsoleAgentProcess*>& pres)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto states = [&]
        {
            std::vector<json> preStates;
            for (auto* pre : pres)
                preStates.push_back (pre->send ("state"));
            return std::pair { bus->send ("state"), preStates };
        };
        const auto works = [] (const std::pair<json, std::vector<json>>& s) { return consoleWorks (s.first, s.second); };
        EXPECT_TRUE (works (zarvek::test::pollUntil (states, works)));
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }

    zarvek::test::ConsoleAgentProcess* bus = nullptr;
    std::string group;
};

TEST_P (SandboxedInstances, FormOneConsoleWithTheOthersAndAreReapedWhenKilled)
{
    bus = &startAs (Sandboxed::bus);
    group = open (*bus, "bus", "Mix")["group"];
    ASSERT_TRUE (bus->send ("audio start")["ok"].get<bool>());
    bus->send ("tone 6 150");
    ASSERT_TRUE (bus->send ("timer start")["ok"].get<bool>());

    auto& keys = startAs (Sandboxed::pre);
    auto& drums = start();
    play (keys, "Keys");
    play (drums, "Drums");
    std::cout << "one console after " << millisecondsUntilWorks ({ &keys, &drums }) << " ms\n";

    // Killed inside its sandbox: its slots and its entry go, whoever looks from outside.
    auto& victim = startSandboxed();
    play (victim, "Victim");
    millisecondsUntilWorks ({ &keys, &drums, &victim });
    victim.kill();
    std::cout << "a killed sandboxed PRE reaped after " << millisecondsUntilWorks ({ &keys, &drums }) << " ms\n";

    // Killed inside its sandbox while it holds the directory lock: the lock is taken from it.
    auto& holder = startSandboxed();
    open (holder, "pre", "Holder");
    ASSERT_TRUE (sendUntil (holder, "lock hold", [] (const json& r) { return r["acquired"].get<bool>(); })["acquired"].get<bool>());
    holder.kill();
    auto& late = startAs (Sandboxed::pre);
    play (late, "Late");
    std::cout << "a PRE killed holding the lock, and a new one listed, after " << millisecondsUntilWorks ({ &keys, &drums, &late }) << " ms\n";
}

INSTANTIATE_TEST_SUITE_P (Cases, SandboxedInstances,
                          testing::Values (SandboxCase { "Bus", Sandboxed::bus }, SandboxCase { "Pre", Sandboxed::pre }),
                          [] (const auto& info) { return std::string (info.param.what); });
} // namespace
