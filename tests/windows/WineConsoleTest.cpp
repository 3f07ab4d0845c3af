// The console link between Windows processes: a BUS and two PREs, each the Windows
// console-agent in a Wine process of its own, in the test's own namespace of
// session objects.

#include "WineTool.h"
#include "console/SegmentLayouts.h"
#include "console/SharedSegment.h"
#include "support/ConsoleAgents.h"
#include "support/ConsoleSegments.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <set>
#include <utility>
#include <vector>

namespace
{
using json = nlohmann::json;
namespace L = zarvek::console::layout;
using zarvek::test::mappingNameOf;

/** The Windows platform layer's helper in a Wine process of its own: it maps a named
    section and writes its bytes on command, as a stray Windows process could. */
class WindowsHelper
{
public:
    std::string ask (const std::string& command)
    {
        process.writeLine (command);
        return process.readLine();
    }

    /** It lets go of what it mapped as it ends. */
    void quit()
    {
        process.writeLine ("quit");
        process.waitForExit();
    }

    zarvek::test::ChildProcess process { zarvek::test::wine::underWine (zarvek::test::wine::platformHelper) };
};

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
TEST_F (WineConsole, AConsoleWhoseDirectoryNameWasHeldWorksSoonAfterTheNameIsFree)
{
    // A small section under the directory's name, held before any instance starts.
    WindowsHelper squatter;
    constexpr int squatBytes = 16;
    ASSERT_EQ (squatter.ask ("map " + mappingNameOf (L::Directory::spec, 0) + " " + std::to_string (squatBytes)), "mapped");

    auto& bus = start();
    auto& keys = start();
    const std::string group = open (bus, "bus", "Mix")["group"];
    ASSERT_TRUE (bus.send ("timer start")["ok"].get<bool>());
    ASSERT_TRUE (bus.send ("audio start")["ok"].get<bool>());
    const auto keysId = startPre (keys, "Keys");
    EXPECT_FALSE (bus.send ("state")["segments"]["directory"].get<bool>());
    EXPECT_EQ (bus.send ("request-connect " + keysId)["asked"], 0) << "no directory, nobody to ask";

    squatter.quit();
    const auto released = std::chrono::steady_clock::now();

    // The BUS's housekeeping opens the directory, the PRE's publishes its entry in it.
    ASSERT_EQ (sendUntil (bus, "request-connect " + keysId, [] (const json& r) { return r["asked"] == 1; })["asked"], 1);
    EXPECT_EQ (waitForState (keys, [&] (const json& s) { return s["group"] == group; })["group"], group);
    std::cout << "a PRE joins " << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - released).count()
              << " ms after the name was freed\n";
    EXPECT_EQ (waitForState (bus, [] (const json& s) { return s["pres"]["alive"] == 1; })["pres"]["alive"], 1);
}

TEST_F (WineConsole, AStateLoadWaitsOnlyBrieflyForNamedObjectsThatAStoppedProcessHolds)
{
    namespace wine = zarvek::test::wine;
    const auto folder = std::filesystem::temp_directory_path() / ("zarvek-wine-held-" + space.name());
    std::filesystem::create_directories (folder);
    const auto state = wine::windowsPath ((folder / "pre.state").string()), rendering = wine::windowsPath ((folder / "out.wav").string());
    wine::hostJson ({ "render", wine::windowsPath (wine::preBundle), "silence:0.1", rendering, "--state-out", state });

    // A PRE halted while it holds the directory lock, and another process holding every
    // initialisation mutex a PRE's construction and state load wait for.
    auto& holder = start();
    open (holder, "pre", "Holder");
    ASSERT_TRUE (sendUntil (holder, "lock hold", [] (const json& r) { return r["acquired"].get<bool>(); })["acquired"].get<bool>());
    holder.stop();
    WindowsHelper mutexes;
    for (const auto* spec : { &L::Directory::spec, &L::Disconnect::spec, &L::Retirement::spec, &L::ModelLink::spec, &L::Tone::spec, &L::Compare::spec })
        ASSERT_EQ (mutexes.ask (std::string ("lock ") + spec->initMutexName + " 1000"), "held");

    const auto loading = std::chrono::steady_clock::now();
    const auto report = wine::hostJson ({ "render", wine::windowsPath (wine::preBundle), "music:-12:1", rendering, "--state-in", state });
    std::cout << "the state loaded and rendered in "
              << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - loading).count() << " ms\n";
    EXPECT_EQ (report["nonFiniteSamples"], 0);

    holder.resume();
    mutexes.quit();
    std::filesystem::remove_all (folder);
}

struct HeldSegment
{
    const char* what;
    const L::SegmentSpec* spec;
};

void PrintTo (const HeldSegment& held, std::ostream* os) { *os << held.what; }

std::vector<HeldSegment> everyHeldSegment()
{
    return { { "directory", &L::Directory::spec }, { "disconnect", &L::Disconnect::spec }, { "retirement", &L::Retirement::spec },
             { "modelLink", &L::ModelLink::spec }, { "tone", &L::Tone::spec },             { "compare", &L::Compare::spec },
             { "telemetry", &L::PsuTelemetry::spec } };
}

class WineDamagedHeader : public WineConsole, public testing::WithParamInterface<HeldSegment>
{
};

TEST_P (WineDamagedHeader, HealsAndTheConsoleWorksAgainForLivingAndNewInstances)
{
    auto& bus = start();
    auto& keys = start();
    joinConsole (bus, keys, "Keys");
    const std::string group = bus.send ("state")["group"];
    for (auto* agent : { &bus, &keys })
        ASSERT_TRUE (agent->send ("audio start")["ok"].get<bool>());
    keys.send ("level 1 0.5");
    bus.send ("tone 6 150");
    using States = std::pair<json, json>;
    const auto states = [&] { return States { bus.send ("state"), keys.send ("state") }; };
    const auto works = [] (const States& s) { return consoleWorks (s.first, { s.second }); };
    ASSERT_TRUE (works (zarvek::test::pollUntil (states, works)));

    // The first 16 bytes overwritten with 0xA5 by another Windows process, under the living console.
    {
        constexpr int damagedBytes = 16;
        constexpr int damageByte = 0xa5;
        WindowsHelper damager;
        const auto& spec = *GetParam().spec;
        ASSERT_EQ (damager.ask ("map " + mappingNameOf (spec, std::stoull (group, nullptr, 16)) + " " + std::to_string (spec.size)), "mapped");
        for (int offset = 0; offset < damagedBytes; ++offset)
            ASSERT_EQ (damager.ask ("write " + std::to_string (offset) + " " + std::to_string (damageByte)), "written");
        damager.quit();
    }
    const auto seen = [] (const States& s) { return ! consoleWorks (s.first, { s.second }) || s.first["damaged"].get<bool>() || s.second["damaged"].get<bool>(); };
    ASSERT_TRUE (seen (zarvek::test::pollUntil (states, seen)));

    // The instances' housekeeping, started only now, mends it: about once a second in each.
    const auto healing = std::chrono::steady_clock::now();
    for (auto* agent : { &bus, &keys })
        ASSERT_TRUE (agent->send ("timer start")["ok"].get<bool>());
    const auto mended = [] (const States& s) { return consoleWorks (s.first, { s.second }) && ! s.first["damaged"].get<bool>() && ! s.second["damaged"].get<bool>(); };
    EXPECT_TRUE (mended (zarvek::test::pollUntil (states, mended)));
    std::cout << "back after " << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - healing).count()
              << " ms\n";

    auto& newcomer = start();
    EXPECT_EQ (newcomer.send ("open-segments")["opened"], json::array ({ true, true, true, true, true, true }))
        << "a new instance finds every segment fit to use";
    open (newcomer, "pre", "Newcomer");
    EXPECT_TRUE (newcomer.send ("switch " + group)["ready"].get<bool>()) << "a new PRE joins the console";
}

class WineOversizedHeld : public WineConsole, public testing::WithParamInterface<HeldSegment>
{
};

TEST_P (WineOversizedHeld, IsSetUpForTheConsoleWhileHeldAndAfterItsHolderLeaves)
{
    // Another Windows process holds a section of the segment's name at twice its size before
    // any instance starts (the console's group is chosen here, for its telemetry's name),
    // and leaves while every instance runs.
    constexpr std::uint64_t consoleGroup = 0x7e1e;
    const std::string group = "7e1e";
    const auto& spec = *GetParam().spec;
    WindowsHelper holder;
    ASSERT_EQ (holder.ask ("map " + mappingNameOf (spec, consoleGroup) + " " + std::to_string (2 * spec.size)), "mapped");

    auto& bus = start();
    open (bus, "bus", "Mix");
    ASSERT_EQ (bus.send ("restore " + group + " 0")["group"], group);
    bus.send ("tone 6 150");
    std::vector<zarvek::test::ConsoleAgentProcess*> pres { &start(), &start() };
    for (auto* pre : pres)
    {
        open (*pre, "pre", pre == pres.front() ? "Keys" : "Newcomer");
        pre->send ("switch " + group);
        pre->send ("level 1 0.5");
    }
    holder.quit();

    const auto left = std::chrono::steady_clock::now();
    for (auto* agent : { &bus, pres[0], pres[1] })
        for (const auto* command : { "audio start", "timer start" })
            ASSERT_TRUE (agent->send (command)["ok"].get<bool>());
    using States = std::pair<json, std::vector<json>>;
    const auto states = [&] { return States { bus.send ("state"), { pres[0]->send ("state"), pres[1]->send ("state") } }; };
    const auto works = [] (const States& s)
    {
        return consoleWorks (s.first, s.second) && ! s.first["damaged"].get<bool>()
            && std::none_of (s.second.begin(), s.second.end(), [] (const json& pre) { return pre["damaged"].get<bool>(); });
    };
    EXPECT_TRUE (works (zarvek::test::pollUntil (states, works)));
    std::cout << "one console " << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - left).count()
              << " ms after the holder left\n";
}

INSTANTIATE_TEST_SUITE_P (EverySegment, WineOversizedHeld,
                          testing::ValuesIn (everyHeldSegment()),
                          [] (const auto& info) { return std::string (info.param.what); });

INSTANTIATE_TEST_SUITE_P (EverySegment, WineDamagedHeader,
                          testing::ValuesIn (everyHeldSegment()),
                          [] (const auto& info) { return std::string (info.param.what); });
} // namespace
