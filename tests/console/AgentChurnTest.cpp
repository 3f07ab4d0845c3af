// A console under churn: a BUS and 16 PREs in their own processes, PREs leaving and
// crashing and new ones starting in their place while the console's objects lose their
// names (one at a time, or all at once as a log-out's clean-up does) or are made longer.
// After about every other change the console is given time to become one again, the
// others follow at once. Once the churn stops, the BUS lists every PRE that runs and
// counts each with its load, and each hears the BUS. ZARVEK_CHURN_ROUNDS sets how many
// changes the churn makes (a long run by hand: ZARVEK_CHURN_ROUNDS=300).

#include "support/console/ConsoleAgents.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/ObjectDamage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;
using zarvek::test::ConsoleAgentProcess;

class AgentChurn : public zarvek::test::ConsoleAgents
{
protected:
    static constexpr int preCount = 16;
    static constexpr std::uint64_t consoleGroup = 0xc0de;
    static constexpr int defaultRounds = 24;

    static int rounds()
    {
        const char* given = std::getenv ("ZARVEK_CHURN_ROUNDS");
        return given != nullptr ? std::atoi (given) : defaultRounds;
    }

    /** A new PRE playing in the console, as a host starts one on a track. */
    std::unique_ptr<ConsoleAgentProcess> startPre()
    {
        auto pre = std::make_unique<ConsoleAgentProcess> (agentProgram, agentArguments);
        open (*pre, "pre", "Track " + std::to_string (++started));
        pre->send ("switch " + group);
        for (const auto* command : { "audio start", "level 1 0.5", "timer start" })
            pre->send (command);
        return pre;
    }

    std::vector<json> preStates()
    {
        std::vector<json> states;
        for (auto& pre : pres)
            states.push_back (pre->send ("state"));
        return states;
    }

    const std::string group = [] { std::ostringstream text; text << std::hex << consoleGroup; return text.str(); }();
    ConsoleAgentProcess& bus = start();
    std::vector<std::unique_ptr<ConsoleAgentProcess>> pres;
    int started = 0;
};

TEST_F (AgentChurn, TheBusListsEveryPreThatRunsOnceTheChurnStops)
{
    open (bus, "bus", "Mix");
    ASSERT_EQ (bus.send ("restore " + group + " 0")["group"], group);
    for (const auto* command : { "audio start", "timer start", "tone 6 150" })
        bus.send (command);
    for (int i = 0; i < preCount; ++i)
        pres.push_back (startPre());

    using States = std::pair<json, std::vector<json>>;
    const auto states = [this] { return States { bus.send ("state"), preStates() }; };
    const auto works = [] (const States& s) { return consoleWorks (s.first, s.second); };
    ASSERT_TRUE (works (zarvek::test::pollUntil (states, works)));

    enum Change
    {
        preLeaves,
        preIsKilled,
        nameRemoved,
        everyNameRemoved,
        objectGrown,
        changeCount
    };
    std::mt19937 random (5);
    const auto any = [&random] (int count) { return static_cast<int> (random() % static_cast<unsigned> (count)); };
    const auto anySegment = [&] { return zarvek::test::everySegmentSpec[static_cast<std::size_t> (any (static_cast<int> (zarvek::test::everySegmentSpec.size())))]; };
    // An object's name may be gone already: a later opener makes it again.
    const auto removeName = [] (const zarvek::console::layout::SegmentSpec* spec)
    { zarvek::test::removeObjectName (zarvek::test::mappingNameOf (*spec, consoleGroup)); };

    int changes[changeCount] {};
    std::chrono::milliseconds longestHeal { 0 };
    for (int round = 0, count = rounds(); round < count; ++round)
    {
        const auto change = static_cast<Change> (any (changeCount));
        ++changes[change];
        auto& pre = pres[static_cast<std::size_t> (any (preCount))];
        switch (change)
        {
            case preLeaves:
                pre = startPre(); // the old one quits as it goes
                break;
            case preIsKilled:
                pre->kill();
                pre = startPre();
                break;
            case nameRemoved: removeName (anySegment()); break;
            case everyNameRemoved:
                // A new PRE starts at once, before anyone has noticed.
                for (const auto* spec : zarvek::test::everySegmentSpec)
                    removeName (spec);
                pre = startPre();
                break;
            case objectGrown:
            {
                const auto* spec = anySegment();
                zarvek::test::resizeObject (zarvek::test::mappingNameOf (*spec, consoleGroup), 2 * spec->size);
                break;
            }
            case changeCount: break;
        }

        if (any (2) == 0)
        {
            const auto changed = std::chrono::steady_clock::now();
            zarvek::test::pollUntil (states, works);
            longestHeal = std::max (longestHeal, std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - changed));
        }
    }

    const auto stopped = std::chrono::steady_clock::now();
    const auto end = zarvek::test::pollUntil (states, works);
    const auto& busState = end.first;
    std::cout << "after " << rounds() << " changes (" << changes[preLeaves] << " PREs left, " << changes[preIsKilled] << " killed, "
              << changes[nameRemoved] << " names removed, " << changes[everyNameRemoved] << " times every name, "
              << changes[objectGrown] << " objects grown; " << started << " PREs started; one console again within "
              << longestHeal.count() << " ms where it was waited for): the BUS lists "
              << busState["preEntries"].size() << " of " << preCount << " PREs, counts " << busState["pres"]["alive"] << " alive and "
              << busState["audio"]["loadCount"] << " loads, "
              << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - stopped).count()
              << " ms after the churn stopped\n";
    EXPECT_TRUE (works (end));
}
} // namespace
