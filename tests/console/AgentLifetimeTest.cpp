// Several console-agent processes opening, locking, dying and leaving.

#include "support/ConsoleAgents.h"
#include "console/DirectoryEntries.h"
#include "console/SharedSegment.h"
#include "platform/Process.h"
#include "platform/SessionObjects.h"
#include "platform/SharedMemory.h"
#include "support/ConsoleSegments.h"
#include "support/EndedProcess.h"

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using AgentLifetime = zarvek::test::ConsoleAgents;
using json = nlohmann::json;

// All agents are running before the first command goes out, so process start-up does not spread
// the opens apart and the six really compete to initialise the same segments.
TEST_F (AgentLifetime, ProcessesOpeningAtTheSameTimeInitialiseEachSegmentOnce)
{
    constexpr int processes = 6;
    for (int i = 0; i < processes; ++i)
        start();

    // Posting does not wait for an answer. Sending would finish one agent's open before the next
    // began, and nothing would race.
    for (auto& agent : agents)
        agent->post ("open-segments");

    // One counter per segment, summed over all replies. A total of 0 would mean that nobody
    // initialised the segment, 2 that two processes did and one may have wiped what the other
    // wrote.
    std::vector<int> initialised (6, 0);
    for (auto& agent : agents)
    {
        const auto reply = agent->receive();
        ASSERT_TRUE (reply["ok"].get<bool>()) << reply.dump();
        for (std::size_t s = 0; s < initialised.size(); ++s)
        {
            EXPECT_TRUE (reply["opened"][s].get<bool>());
            initialised[s] += reply["initialised"][s].get<bool>() ? 1 : 0;
        }
    }
    for (std::size_t s = 0; s < initialised.size(); ++s)
        EXPECT_EQ (initialised[s], 1) << "segment " << s;
}

TEST_F (AgentLifetime, InstancesOpeningAtTheSameTimeAllAppearInTheDirectory)
{
    const char* names[] = { "One", "Two", "Three", "Four", "Five" };
    for (const auto* name : names)
        start().post (std::string ("open pre ") + name);
    for (auto& agent : agents)
        ASSERT_TRUE (agent->receive()["ok"].get<bool>());

    // An entry whose first publication met a busy lock appears with the next refresh.
    for (auto& agent : agents)
        agent->send ("timer start");

    // The BUS starts only once every PRE has answered and has its timer running, so a registration
    // that missed the lock can still be made up while the state is polled.
    auto& bus = start();
    open (bus, "bus", "Mix");
    const auto state = waitForState (bus, [] (const json& s) { return s["preEntries"].size() == 5; });
    // The order of the entries depends on which process got in first, so the names are sorted
    // before they are compared.
    auto listed = preNames (state);
    std::sort (listed.begin(), listed.end());
    EXPECT_EQ (listed, (std::vector<std::string> { "Five", "Four", "One", "Three", "Two" }));
}

TEST_F (AgentLifetime, ADamagedDirectoryThatALivingOwnerHoldsDisablesTheFeatureAndKeepsItsBytes)
{
    zarvek::platform::SharedMemory damaged;
    ASSERT_TRUE (damaged.open (mappingName (baseNameOf<L::Directory>(), L::Directory::spec), L::Directory::spec.size));
    // The pattern runs 1, 14, 27 and so on, wrapping at 256, so the directory holds neither zeros
    // nor a proper header when the agent opens it.
    auto* bytes = static_cast<std::uint8_t*> (damaged.data());
    for (std::size_t i = 0; i < L::Directory::spec.size; ++i)
        bytes[i] = static_cast<std::uint8_t> (i * 13 + 1);
    // A slot of this (living) process: the contents may still be relied on.
    shared::store (zarvek::test::directorySlot (bytes, 7), L::Directory::owner, zarvek::test::ownerIdIn (zarvek::platform::sessionProcessId()));
    // Copied after the owner is stored in slot 7, so that this write belongs to the expected bytes
    // and only a later change by the agent shows up.
    const std::vector<std::uint8_t> before (bytes, bytes + L::Directory::spec.size);

    auto& pre = start();
    open (pre, "pre", "Vocal");
    const auto state = pre.send ("state");
    EXPECT_FALSE (state["segments"]["directory"].get<bool>());
    EXPECT_FALSE (state["registered"].get<bool>());
    EXPECT_TRUE (state["segments"]["tone"].get<bool>()) << "other segments are unaffected";
    EXPECT_TRUE (pre.send ("switch 5")["ready"].get<bool>()) << "joining needs no directory";
    pre.quit();

    // Compared after the agent has quit, so that leaving is covered as well as opening, asking for
    // state and switching.
    EXPECT_EQ (std::memcmp (before.data(), bytes, before.size()), 0);
}

TEST_F (AgentLifetime, TheLockOfAKilledHolderIsStolen)
{
    auto& holder = start();
    auto& other = start();
    open (holder, "pre", "Holder");
    open (other, "pre", "Other");

    ASSERT_TRUE (holder.send ("lock hold")["acquired"].get<bool>());
    EXPECT_FALSE (other.send ("lock try")["acquired"].get<bool>()) << "the holder lives";

    // Killing gives the holder no chance to release the lock, so the second try can succeed only
    // by taking it from a dead owner.
    holder.kill();
    EXPECT_TRUE (other.send ("lock try")["acquired"].get<bool>());
}

TEST_F (AgentLifetime, AnInstanceLeavingWhileTheLockIsHeldIsRetiredByTheNextHolder)
{
    zarvek::test::ConsoleSegments raw;
    auto& holder = start();
    auto& leaving = start();
    auto& next = start();
    open (holder, "pre", "Holder");
    // The agent reports its id as hexadecimal text. As a number it can be compared with the owner
    // stored in a directory slot.
    const auto leavingId = std::stoull (open (leaving, "pre", "Leaving")["id"].get<std::string>(), nullptr, 16);
    open (next, "pre", "Next");

    // Searches the shared slots afresh on each call, so the same check serves before the instance
    // leaves, after it has left and after the lock changes hands. Gives the slot's index, or -1
    // when no slot has that owner.
    const auto findSlot = [&]
    {
        for (int i = 0; i < L::Directory::slotCount; ++i)
            if (DirectorySlot (raw.directory.view, i).owner() == leavingId)
                return i;
        return -1;
    };
    ASSERT_GE (findSlot(), 0);

    // The lock must be taken before the other instance quits. With a free lock it could clear its
    // own slot, and nothing would be left pending.
    ASSERT_TRUE (holder.send ("lock hold")["acquired"].get<bool>());
    leaving.quit();
    EXPECT_GE (findSlot(), 0) << "left behind for the next holder";
    EXPECT_EQ (shared::load8 (raw.retirement.view, L::Retirement::pendingFlag), 1);

    // The next instance is sent nothing but the lock command, so the slot must vanish as part of
    // taking over the lock.
    holder.kill();
    EXPECT_TRUE (next.send ("lock try")["acquired"].get<bool>());
    EXPECT_EQ (findSlot(), -1);
}

TEST_F (AgentLifetime, ABusListsThePresByNameAndDropsAKilledOne)
{
    auto& bus = start();
    open (bus, "bus", "Mix Bus");
    auto& kick = start();
    auto& snare = start();
    auto& bass = start();
    open (kick, "pre", "Kick");
    open (snare, "pre", "Snare Top");
    open (bass, "pre", "Bass DI");

    auto names = preNames (bus.send ("state"));
    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, (std::vector<std::string> { "Bass DI", "Kick", "Snare Top" }));

    snare.kill();
    // Asked once, without polling: the first state after the kill must already leave the dead
    // process out.
    names = preNames (bus.send ("state"));
    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, (std::vector<std::string> { "Bass DI", "Kick" }));
}

TEST_F (AgentLifetime, AfterEveryProcessWasKilledANewOneSeesNoGhost)
{
    // Declared outside the block because the old group is needed after the kills, to find its
    // telemetry object and to switch to it again.
    std::string oldGroup;
    {
        auto& bus = start();
        auto& pre = start();
        auto& other = start();
        oldGroup = open (bus, "bus", "Old Bus")["group"];
        open (pre, "pre", "Old Pre");
        open (other, "pre", "Old Other");
        ASSERT_TRUE (pre.send ("switch " + oldGroup)["ready"].get<bool>());
        ASSERT_TRUE (other.send ("switch " + oldGroup)["ready"].get<bool>());
        ASSERT_TRUE (pre.send ("audio start")["ok"].get<bool>());
        ASSERT_TRUE (other.send ("lock hold")["acquired"].get<bool>());
        bus.send ("tone 12 200");
        // Killed rather than told to quit, so the entries, the held lock and the telemetry object
        // all stay behind for the next process to deal with.
        for (auto& agent : agents)
            agent->kill();
    }

    const auto oldTelemetry = zarvek::platform::sessionObjectName (mappingName (baseNameOf<L::PsuTelemetry> (std::stoull (oldGroup, nullptr, 16)), L::PsuTelemetry::spec));
    // Opens without the create flag, so that looking for the object cannot bring it into being.
    const auto exists = [&] { const int fd = ::shm_open (oldTelemetry.c_str(), O_RDONLY, 0); if (fd >= 0) ::close (fd); return fd >= 0; };
    EXPECT_TRUE (exists()) << "left behind by the killed processes";

    auto& fresh = start();
    open (fresh, "bus", "Fresh");
    EXPECT_FALSE (exists()) << "the dead console's telemetry is removed by the next process";
    auto& listener = start();
    open (listener, "pre", "Listener");

    EXPECT_TRUE (listener.send ("lock try")["acquired"].get<bool>()) << "no stuck lock";
    const auto state = fresh.send ("state");
    EXPECT_TRUE (state["preEntries"].size() == 1 && state["preEntries"][0]["name"] == "Listener") << state.dump();
    ASSERT_EQ (state["consoles"].size(), 1u);
    EXPECT_EQ (state["consoles"][0]["group"], state["group"]);
    EXPECT_TRUE (state["toneSlotClaimed"].get<bool>());

    // A PRE may still switch to the old group's id, but must find no BUS counted there.
    listener.send ("switch " + oldGroup);
    EXPECT_EQ (listener.send ("state")["compare"]["busCount"], 0) << "the old console's BUS is gone";
}
/** Cuts every console segment of this test's namespace to nothing, as a careless or
    hostile process of the user could; the names stay, the mappings lose their pages. */
int cutEverySegmentShort()
{
    // Entries in /dev/shm carry no leading slash, so it is dropped here and put back for shm_open.
    const auto prefix = zarvek::platform::sessionObjectName ("").substr (1);
    const auto lockFile = zarvek::platform::sessionObjectPrefix() + "locks";
    int cut = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/dev/shm"))
    {
        const auto name = entry.path().filename().string();
        if (name.rfind (prefix, 0) != 0 || name == lockFile)
            continue;
        if (const int fd = ::shm_open (("/" + name).c_str(), O_RDWR, 0); fd >= 0)
        {
            // Only successful cuts count, so the caller can tell whether enough segments were
            // really hit.
            cut += ::ftruncate (fd, 0) == 0 ? 1 : 0;
            ::close (fd);
        }
    }
    return cut;
}

// Touching a mapped page beyond the end of its object raises SIGBUS, which ends a process by
// default. Both agents must outlive that while their threads keep using the mappings.
TEST_F (AgentLifetime, SegmentsCutShortUnderRunningInstancesCostTheConsoleNotTheProcess)
{
    auto& bus = start();
    auto& pre = start();
    joinConsole (bus, pre, "Keys");
    for (auto* agent : { &bus, &pre })
    {
        agent->send ("audio start");
        agent->send ("timer start");
    }
    // The PRE's audio must have seen the BUS first. Otherwise the later wait for a count of 0
    // could pass without the cut having had any effect.
    waitForState (pre, [] (const json& s) { return s["audio"]["busCount"] == 1; });

    ASSERT_GE (cutEverySegmentShort(), 7) << "the six global segments and the console's telemetry";

    // Both keep running their audio, timer and maintenance threads over the cut segments,
    // and the PRE now finds no console behind its group.
    const auto state = waitForState (pre, [] (const json& s) { return s["audio"]["busCount"] == 0; });
    EXPECT_EQ (state["audio"]["busCount"], 0);
    // Taken after the cut, as a baseline: from 100 blocks, the audio thread must reach at least
    // 106 to show that it still runs.
    const auto blocks = state["audio"]["blocks"].get<long>();
    EXPECT_GT (waitForState (pre, [&] (const json& s) { return s["audio"]["blocks"].get<long>() > blocks + 5; })["audio"]["blocks"].get<long>(),
               blocks + 5);
    for (auto* agent : { &bus, &pre })
    {
        EXPECT_TRUE (agent->send ("maintain").value ("ok", false));
        EXPECT_TRUE (agent->send ("share").is_object());
        agent->quit();
    }
}
} // namespace
