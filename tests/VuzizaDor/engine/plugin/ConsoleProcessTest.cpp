// A BUS processor in this process leads a console of two PREs, each a
// console-agent process of its own.

#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "support/audio/ParameterValues.h"
#include "support/console/ConsoleAgents.h"
#include "support/editor/JuceEnvironment.h"

#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

namespace
{
using json = nlohmann::json;
using zarvek::test::ConsoleAgentProcess;

std::string hex (std::uint64_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

/** The BUS as a host runs it: blocks on an audio thread, and the 33 ms timer on
    this (the message) thread while the test waits. */
class BusLeadsPresInOtherProcesses : public zarvek::test::ConsoleAgents
{
protected:
    void SetUp() override
    {
        bus = std::make_unique<zarvek::VuzizaDorAudioProcessor>();
        bus->prepareToPlay (48000.0, 256);
        audio = std::thread ([this]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            while (! stopAudio)
            {
                block.clear();
                bus->processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }

    void TearDown() override
    {
        stopAudio = true;
        audio.join();
        bus.reset();
    }

    void set (const char* id, float plainValue) { zarvek::test::setPlain (bus->parameters, id, plainValue); }

    /** Runs the BUS's timer until the condition holds; far longer than any period of the link. */
    bool tickUntil (const std::function<bool()>& condition)
    {
        return condition() || zarvek::test::waitUntil ([&] { bus->timerCallback(); return condition(); });
    }

    /** A PRE agent with its timer and audio running, as in a playing host. */
    std::string startPre (const std::string& name)
    {
        auto& pre = start();
        const std::string id = open (pre, "pre", name)["id"];
        EXPECT_TRUE (pre.send ("timer start")["ok"].get<bool>());
        EXPECT_TRUE (pre.send ("audio start")["ok"].get<bool>());
        return id;
    }

    json stateOf (ConsoleAgentProcess& agent) { return agent.send ("state"); }

    std::unique_ptr<zarvek::VuzizaDorAudioProcessor> bus;
    std::thread audio;
    std::atomic<bool> stopAudio { false };
};

TEST_F (BusLeadsPresInOtherProcesses, ToneAbModelLinkAndADeadPre)
{
    const auto guitarId = startPre ("Guitar");
    const auto keysId = startPre ("Keys");
    auto& guitar = *agents[0];
    auto& keys = *agents[1];
    const auto group = bus->connection.currentGroup();

    // Connect: the PREs list with their names, the BUS asks, each PRE's timer joins.
    std::vector<std::string> names;
    ASSERT_TRUE (tickUntil ([&]
    {
        names.clear();
        for (const auto& entry : bus->connection.listPreEntries())
            names.push_back (entry.stripName.toStdString());
        return names.size() == 2;
    }));
    EXPECT_EQ (std::set<std::string> (names.begin(), names.end()), (std::set<std::string> { "Guitar", "Keys" }));

    const std::vector<std::uint64_t> ids { std::stoull (guitarId, nullptr, 16), std::stoull (keysId, nullptr, 16) };
    int asked = 0;
    ASSERT_TRUE (tickUntil ([&] { return (asked += bus->connection.requestConnections (group, ids)) >= 2; }));
    for (auto* pre : { &guitar, &keys })
        EXPECT_EQ (waitForState (*pre, [&] (const json& s) { return s["group"] == hex (group); })["group"], hex (group));
    ASSERT_TRUE (tickUntil ([&] { return bus->connection.countConsolePres().alive == 2; }));

    // PRE DRIVE and PRE ALIVE as the BUS's parameters set them.
    set ("predrive", 24.0f);
    set ("aliveamount", 150.0f);
    for (auto* pre : { &guitar, &keys })
    {
        const auto state = waitForState (*pre, [] (const json& s) { return s["audio"]["preDriveDb"] == 24.0; });
        EXPECT_EQ (state["audio"]["preDriveDb"], 24.0);
        EXPECT_EQ (state["audio"]["aliveFactor"], 1.5);
        EXPECT_TRUE (state["audio"]["active"].get<bool>());
    }

    // Their levels, mix-linked, reach the BUS's console load; "mixlink" off shuts it out.
    for (auto* pre : { &guitar, &keys })
        EXPECT_TRUE (pre->send ("level 1 1.0")["ok"].get<bool>());
    EXPECT_TRUE (tickUntil ([&] { return bus->linkedPreCount.load() == 2; }));
    set ("mixlink", 0.0f);
    EXPECT_TRUE (tickUntil ([&] { return bus->linkedPreCount.load() == 0; }));
    set ("mixlink", 1.0f);
    guitar.send ("level 0 1.0");
    EXPECT_TRUE (tickUntil ([&] { return bus->linkedPreCount.load() == 1; }));

    // Console A/B: ORIGINAL reaches both, and both acknowledge it.
    ASSERT_TRUE (bus->connection.requestCompareState (1));
    for (auto* pre : { &guitar, &keys })
        EXPECT_TRUE (waitForState (*pre, [] (const json& s) { return s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());
    EXPECT_TRUE (tickUntil ([&] { return bus->connection.countConsolePres().acknowledged == 2; }));
    ASSERT_TRUE (bus->connection.requestCompareState (0));
    for (auto* pre : { &guitar, &keys })
        EXPECT_FALSE (waitForState (*pre, [] (const json& s) { return ! s["audio"]["original"].get<bool>(); })["audio"]["original"].get<bool>());

    // MODEL LINK: a model chosen on one PRE reaches the other.
    bool applied = false;
    ASSERT_TRUE (tickUntil ([&] { bus->connection.setModelLinkEnabled (true, applied); return applied; }));
    guitar.send ("model 4");
    guitar.send ("share");
    EXPECT_EQ (waitForState (keys, [] (const json& s) { return s["modelIndex"] == 4; })["modelIndex"], 4);

    // A PRE killed outright leaves the BUS's count and its list.
    guitar.kill();
    EXPECT_TRUE (tickUntil ([&] { return bus->connection.countConsolePres().total == 1; }));
    EXPECT_TRUE (tickUntil ([&] { return bus->connection.listPreEntries().size() == 1; }));
    EXPECT_EQ (bus->connection.listPreEntries().front().stripName, "Keys");
}
} // namespace
