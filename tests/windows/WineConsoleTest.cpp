// The console link between Windows processes: a BUS and two PREs, each the Windows
// console-agent in a Wine process of its own, in the test's own namespace of
// session objects.

#include "WineTool.h"
#include "support/ConsoleAgents.h"

#include <set>

namespace
{
using json = nlohmann::json;

class WineConsole : public zarvek::test::ConsoleAgents
{
protected:
    WineConsole()
    {
        agentProgram = "wine";
        agentArguments = { zarvek::test::wine::consoleAgent };
    }

    /** A PRE with its timer and audio running, as in a playing host; returns its id. */
    std::string startPre (zarvek::test::ConsoleAgentProcess& pre, const std::string& name)
    {
        const std::string id = open (pre, "pre", name)["id"];
        EXPECT_TRUE (pre.send ("timer start")["ok"].get<bool>());
        EXPECT_TRUE (pre.send ("audio start")["ok"].get<bool>());
        return id;
    }

    std::set<std::string> listedNames (zarvek::test::ConsoleAgentProcess& bus)
    {
        const auto names = preNames (bus.send ("state"));
        return { names.begin(), names.end() };
    }
};

TEST_F (WineConsole, ABusAndTwoPresMeetAndAKilledPreLeavesTheCount)
{
    auto& bus = start();
    auto& guitar = start();
    auto& keys = start();
    const std::string group = open (bus, "bus", "Mix")["group"];
    ASSERT_TRUE (bus.send ("timer start")["ok"].get<bool>());
    ASSERT_TRUE (bus.send ("audio start")["ok"].get<bool>());
    const auto guitarId = startPre (guitar, "Guitar");
    const auto keysId = startPre (keys, "Keys");

    // Connect: the BUS asks both, each PRE's timer joins.
    const auto askedBoth = [] (const json& reply) { return reply["asked"] == 2; };
    ASSERT_EQ (sendUntil (bus, "request-connect " + guitarId + " " + keysId, askedBoth)["asked"], 2);
    for (auto* pre : { &guitar, &keys })
        EXPECT_EQ (waitForState (*pre, [&] (const json& s) { return s["group"] == group; })["group"], group);
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["alive"] == 2; })["pres"]["alive"], 2);
    EXPECT_EQ (listedNames (bus), (std::set<std::string> { "Guitar", "Keys" }));

    // Tone: PRE DRIVE 24 dB and PRE ALIVE 150 %.
    ASSERT_TRUE (bus.send ("tone 24 150")["ok"].get<bool>());
    for (auto* pre : { &guitar, &keys })
    {
        const auto state = waitForState (*pre, [] (const json& s) { return s["audio"]["preDriveDb"] == 24.0; });
        EXPECT_EQ (state["audio"]["preDriveDb"], 24.0);
        EXPECT_EQ (state["audio"]["aliveFactor"], 1.5);
        EXPECT_TRUE (state["audio"]["active"].get<bool>());
    }

    // Console A/B: ORIGINAL reaches both, and both acknowledge it.
    ASSERT_TRUE (bus.send ("ab original")["ok"].get<bool>());
    for (auto* pre : { &guitar, &keys })
        EXPECT_TRUE (waitForState (*pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["acknowledged"] == 2; })["pres"]["acknowledged"], 2);

    // A PRE killed outright leaves the BUS's count and list; a PRE started after it
    // still opens every segment (their initialisation mutexes pass on from the dead).
    guitar.kill();
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["total"] == 1; })["pres"]["total"], 1);
    EXPECT_EQ (listedNames (bus), (std::set<std::string> { "Keys" }));

    auto& late = start();
    const auto reply = open (late, "pre", "Late");
    EXPECT_TRUE (reply.value ("ok", false));
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["preEntries"].size() == 2; })["preEntries"].size(), 2u);
}
} // namespace
