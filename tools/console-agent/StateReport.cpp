// The "state" reply: everything a test may want to check about this instance.

#include "Agent.h"

#include "console/DirectoryMaintenance.h"

#include <sstream>

namespace zarvek::agent
{
namespace
{
    // Writes ids as hexadecimal text, the form in which the agent's commands take them back.
    std::string hex (std::uint64_t value)
    {
        std::ostringstream text;
        text << std::hex << value;
        return text.str();
    }
} // namespace

// handle() calls this with messageThread held, so no timer tick or other locked command changes
// the console in the middle of a reply. The audio thread does not take that lock and may finish
// blocks meanwhile.
nlohmann::json Agent::state()
{
    // Throws when nothing is open, which handle() turns into a failed reply.
    auto& c = connection();
    // The compare and telemetry segments belong to the membership, while the other segment views
    // are asked of the connection.
    auto& current = *c.currentMembership.load();

    // Starts as an array, so an empty list prints as [] and not as null.
    json consoles = json::array();
    for (const auto& console : c.listConsoles())
        consoles.push_back ({ { "group", hex (console.group) }, { "duplicate", console.duplicate } });

    const auto compare = c.readCompareState();

    // In the "audio" part the block count is loaded first. As the audio thread raises it last, the
    // figures after it are from that block or a newer one, though they need not all come from the
    // same block.
    json reply = {
        { "ok", true },
        { "id", hex (c.getInstanceId()) },
        { "role", c.isBus() ? "bus" : "pre" },
        { "group", hex (c.currentGroup()) },
        { "registered", c.isRegistered() },
        { "ready", c.isConsoleAvailable() },
        { "memberships", c.heldMembershipCount() },
        { "damaged", c.holdsDamagedSegment() },
        { "maintenanceRunning", console::DirectoryMaintenance::isRunningInProcess() },
        { "segments", { { "directory", c.directoryView() != nullptr },
                        { "disconnect", c.disconnectView() != nullptr },
                        { "retirement", c.retirementView() != nullptr },
                        { "modelLink", c.modelLinkView() != nullptr },
                        { "tone", c.getToneChannel().view() != nullptr },
                        { "compare", current.compare.isOpen() },
                        { "telemetry", current.telemetry.isOpen() } } },
        { "toneSlotClaimed", c.getToneChannel().hasClaimedSlot() },
        { "consoles", consoles },
        { "compare", { { "busCount", compare.busCount }, { "original", compare.original } } },
        { "modelIndex", c.modelIndex.load() },
        { "modelHold", c.modelHold.load() },
        { "modelLinkEnabled", c.modelLinkEnabled.load() },
        { "consoleLabel", c.consoleLabel (c.currentGroup()).toStdString() },
        { "audio", { { "blocks", blocksRun.load() },
                     { "busCount", lastBusCount.load() },
                     { "original", lastOriginal.load() },
                     { "active", lastActive.load() },
                     { "preDriveDb", lastPreDrive.load() },
                     { "aliveFactor", lastAlive.load() },
                     { "loadSum", lastLoadSum.load() },
                     { "loadCount", lastLoadCount.load() } } },
    };

    // Only a BUS reports on PREs. In the reply of a PRE the keys "pres" and "preEntries" are
    // absent, not empty.
    if (c.isBus())
    {
        const auto counts = c.countConsolePres();
        reply["pres"] = { { "total", counts.total }, { "alive", counts.alive }, { "acknowledged", counts.acknowledged } };

        // One entry for each listed PRE, in the order the connection gives them.
        json entries = json::array();
        for (const auto& entry : c.listPreEntries())
            entries.push_back ({ { "id", hex (entry.instanceId) },
                                 { "group", hex (entry.group) },
                                 { "name", entry.stripName.toStdString() },
                                 { "acceptsDisconnect", entry.acceptsDisconnect },
                                 { "modelIndex", entry.modelIndex },
                                 { "protected", entry.isProtected },
                                 { "hasModelLink", entry.hasModelLink } });
        reply["preEntries"] = entries;
    }
    return reply;
}
} // namespace zarvek::agent
