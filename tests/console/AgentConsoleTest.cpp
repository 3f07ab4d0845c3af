// A BUS and its PREs in separate console-agent processes.

#include "support/console/ConsoleAgents.h"

#include <chrono>
#include <iostream>

namespace
{
using AgentConsole = zarvek::test::ConsoleAgents;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

long long millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

// The PRE is never told to switch by a command of its own; it has to change console on the BUS's
// request alone, in both directions.
TEST_F (AgentConsole, APreFollowsConnectAndDisconnectRequestsOfTheBus)
{
    auto& bus = start();
    auto& pre = start();
    const std::string group = open (bus, "bus", "Mix")["group"];
    const std::string preId = open (pre, "pre", "Guitar")["id"];
    ASSERT_TRUE (pre.send ("timer start")["ok"].get<bool>());

    // The reply's "asked" is the number of PREs the request went to, and with one PRE open it has
    // to be 1.
    const auto asked = [] (const json& reply) { return reply["asked"] == 1; };
    ASSERT_EQ (sendUntil (bus, "request-connect " + preId, asked)["asked"], 1);
    // The clock starts once the request has gone out, so the time printed covers the PRE's
    // reaction and the polling for it, not the wait until the BUS could ask.
    auto joined = Clock::now();
    auto state = waitForState (pre, [&] (const json& s) { return s["group"] == group; });
    EXPECT_EQ (state["group"], group);
    EXPECT_TRUE (state["ready"].get<bool>());
    std::cout << "connect took " << millisecondsSince (joined) << " ms (requests are taken every ~200 ms)\n";

    // The join is checked from the BUS's side too, since the two processes can see it at different
    // moments.
    const auto busState = waitForState (bus, [] (const json& s) { return s["pres"]["total"] == 1; });
    EXPECT_EQ (busState["preEntries"][0]["group"], group);

    ASSERT_EQ (sendUntil (bus, "request-disconnect " + preId, asked)["asked"], 1);
    const auto left = Clock::now();
    // Groups travel as text in the replies, so outside any console is the string "0".
    state = waitForState (pre, [] (const json& s) { return s["group"] == "0"; });
    EXPECT_EQ (state["group"], "0");
    std::cout << "disconnect took " << millisecondsSince (left) << " ms\n";
}

TEST_F (AgentConsole, ToneAbAndTelemetryTravelBetweenProcesses)
{
    auto& bus = start();
    auto& pre = start();
    joinConsole (bus, pre, "Keys");
    // The 0.75 given here is the load the BUS has to find in its sum further down.
    pre.send ("level 1 0.75");
    pre.send ("audio start");
    bus.send ("audio start");

    // 6 dB arrives as it is, 150 % as the factor 1.5.
    bus.send ("tone 6 150");
    auto state = waitForState (pre, [] (const json& s) { return s["audio"]["preDriveDb"] == 6.0; });
    EXPECT_EQ (state["audio"]["preDriveDb"], 6.0);
    EXPECT_EQ (state["audio"]["aliveFactor"], 1.5);
    EXPECT_TRUE (state["audio"]["active"].get<bool>());

    // Waiting for the count of 1 first means the sum is read when the PRE's load is in it; with
    // one PRE the sum is that load, 0.75.
    const auto busState = waitForState (bus, [] (const json& s) { return s["audio"]["loadCount"] == 1; });
    EXPECT_FLOAT_EQ (busState["audio"]["loadSum"].get<float>(), 0.75f);

    ASSERT_TRUE (bus.send ("ab original")["ok"].get<bool>());
    state = waitForState (pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); });
    EXPECT_TRUE (state["audio"]["original"].get<bool>());
    // The way back: the PRE has seen the switch to original, and the BUS must now count its
    // acknowledgement.
    const auto counts = waitForState (bus, [] (const json& s) { return s["pres"]["acknowledged"] == 1; });
    EXPECT_EQ (counts["pres"]["acknowledged"], 1);
}

TEST_F (AgentConsole, AKilledBusesCompareSlotIsReapedByThePresMaintenance)
{
    auto& bus = start();
    auto& pre = start();
    joinConsole (bus, pre, "Vox");

    // Both are needed for the rest to mean something: the BUS's console is listed before the kill,
    // and the PRE's maintenance runs to remove it.
    auto state = pre.send ("state");
    ASSERT_EQ (state["consoles"].size(), 1u);
    ASSERT_TRUE (state["maintenanceRunning"].get<bool>());

    // A killed process cannot tidy up after itself, so the slot stays behind until the PRE, the
    // one agent left, clears it.
    bus.kill();
    const auto killed = Clock::now();
    state = waitForState (pre, [] (const json& s) { return s["consoles"].empty(); });
    EXPECT_TRUE (state["consoles"].empty());
    EXPECT_EQ (state["compare"]["busCount"], 0);
    std::cout << "reaped " << millisecondsSince (killed) << " ms after the kill (maintenance wakes every 200 ms)\n";
}

TEST_F (AgentConsole, AStoppedPreStopsCountingAsAlive)
{
    auto& bus = start();
    auto& pre = start();
    joinConsole (bus, pre, "Strings");
    pre.send ("audio start");

    // The PRE has to count as alive first, or the 0 awaited below could be the state from before
    // it was ever counted.
    auto state = waitForState (bus, [] (const json& s) { return s["pres"]["alive"] == 1; });
    ASSERT_EQ (state["pres"]["alive"], 1);

    // This suspends the process without ending it: its heartbeats cease while its entry stays, so
    // "alive" falls to 0 and "total" remains 1.
    pre.stop();
    const auto stopped = Clock::now();
    state = waitForState (bus, [] (const json& s) { return s["pres"]["alive"] == 0; });
    const auto tookMs = millisecondsSince (stopped);
    EXPECT_EQ (state["pres"]["alive"], 0);
    EXPECT_EQ (state["pres"]["total"], 1) << "still in the console, only not alive";
    std::cout << "counted as not alive " << tookMs << " ms after the stop (heartbeats count for 750 ms)\n";

    // The same process carries on and must count again without joining the console anew.
    pre.resume();
    state = waitForState (bus, [] (const json& s) { return s["pres"]["alive"] == 1; });
    EXPECT_EQ (state["pres"]["alive"], 1);
}
TEST_F (AgentConsole, ARestoredBusTakesBackItsConsoleOnlyWhenNoLiveBusLeadsIt)
{
    auto& leader = start();
    auto& copy = start();
    const std::string group = open (leader, "bus", "Mix")["group"];
    // The copy leads a console of its own from the start, which is what it must fall back on when
    // the saved one is taken.
    const std::string ownGroup = open (copy, "bus", "Mix copy")["group"];

    // A duplicated BUS restores the state of one that still leads its console.
    EXPECT_EQ (copy.send ("restore " + group + " 1")["group"], ownGroup);
    EXPECT_EQ (leader.send ("state")["compare"]["busCount"], 1);

    // Once that BUS has gone, its console is free to take back.
    leader.kill();
    // The same command as before the kill, so the different answer comes from the leader's end
    // alone.
    EXPECT_EQ (copy.send ("restore " + group + " 1")["group"], group);

    EXPECT_EQ (copy.send ("restore none 1")["group"], group) << "no saved console keeps the current one";
    // The order of these last three matters: "none" is tried inside a console, "0" then takes the
    // BUS out, and "none" is tried again from outside, where there is no group to keep.
    EXPECT_EQ (copy.send ("restore 0 1")["group"], "0");
    EXPECT_NE (copy.send ("restore none 1")["group"], "0") << "outside any console a BUS leads a new one";
}
} // namespace
