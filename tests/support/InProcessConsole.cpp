/*
 * Runs one BUS and its PREs inside the test program and checks that they reach each other. The
 * constructor sets up the group with a first PRE, countedLoads plays one audio block through the
 * instances, and works combines that count with the state both sides report. The two maintain
 * methods run the same housekeeping, in turn or in parallel.
 */
#include "support/InProcessConsole.h"

#include <algorithm>
#include <thread>

namespace zarvek::test
{
using console::Connection;

InProcessConsole::InProcessConsole (std::uint64_t groupToLead)
    : group (groupToLead)
{
    bus.switchConsole (group);
    bus.getToneChannel().writePreDrive (preDriveDb);
    bus.setStripName ("Mix");
    addPre ("Keys");
}

Connection& InProcessConsole::addPre (const juce::String& name)
{
    // Held by pointer, so the returned reference stays valid when the vector grows.
    auto& pre = *pres.emplace_back (std::make_unique<Connection> (console::Role::pre));
    pre.setStripName (name);
    pre.switchConsole (group);
    return pre;
}

int InProcessConsole::countedLoads()
{
    for (auto& pre : pres)
    {
        pre->beginAudioBlock().telemetry.publishLevel (true, level);
        pre->endAudioBlock();
    }
    // Read after the PREs have published, so that the sum can include this round's levels.
    const auto load = bus.beginAudioBlock().telemetry.readConsoleLoad (true);
    bus.endAudioBlock();
    return load.count;
}

bool InProcessConsole::works (bool originalRequested)
{
    const auto entries = bus.listPreEntries();
    const auto playsInTheConsole = [&] (const std::unique_ptr<Connection>& pre)
    {
        const bool listed = std::any_of (entries.begin(), entries.end(), [&] (const console::PreEntry& e)
                                         { return e.instanceId == pre->getInstanceId() && e.acceptsDisconnect && e.hasModelLink; });
        const auto compare = pre->readCompareState();
        return listed && pre->isLinkOpen() && pre->currentMembership.load()->ready && compare.busCount == 1
            && compare.original == originalRequested && pre->getToneChannel().readTone (group).preDriveDb == preDriveDb;
    };
    // The count comes last: blocks run only once the links and entries hold.
    return bus.isLinkOpen() && bus.isConsoleAvailable() && std::all_of (pres.begin(), pres.end(), playsInTheConsole)
        && countedLoads() == static_cast<int> (pres.size());
}

void InProcessConsole::maintainAtOnce()
{
    std::vector<std::thread> threads;
    threads.emplace_back ([this] { bus.maintain(); });
    // Captures a reference into pres, which must not change before the joins.
    for (auto& pre : pres)
        threads.emplace_back ([&pre] { pre->maintain(); });
    for (auto& thread : threads)
        thread.join();
}

void InProcessConsole::maintain()
{
    bus.maintain();
    for (auto& pre : pres)
        pre->maintain();
}
} // namespace zarvek::test
