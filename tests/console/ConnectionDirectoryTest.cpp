/*
 * Checks how Connection instances publish themselves in the directory, disconnect and model link
 * segments, where one index belongs to the same instance in all three. Most tests look up an
 * instance's index by its id, write entries or requests there through raw views, and watch what
 * the Connection takes, lists, drops or clears. A BUS writes its requests into the entries of
 * PREs, and a PRE empties them by taking them. maintain() puts back what was cleared or damaged,
 * and closing removes the entry or leaves it to a later lock holder.
 */
#include "console/Connection.h"
#include "console/DirectoryEntries.h"
#include "console/DirectoryLock.h"
#include "console/SharedFields.h"
#include "support/console/ConsoleSegments.h"
#include "support/console/IpcNamespace.h"
#include "support/processes/EndedProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
using namespace zarvek::console;
namespace L = zarvek::console::layout;
using zarvek::test::livingProcessId;
using zarvek::test::ownerIdIn;

// Not 0, which means no console and also no request.
constexpr std::uint64_t group = 0xC0DE;

class ConnectionDirectory : public testing::Test
{
protected:
    // Finds the entry by owner id and gives -1 when there is none. Look it up again after an entry
    // was cleared or mended, since an instance need not return to its former index.
    int slotOf (const Connection& c)
    {
        for (int i = 0; i < L::Directory::slotCount; ++i)
            if (DirectorySlot (raw.directory.view, i).owner() == c.getInstanceId())
                return i;
        return -1;
    }

    // A view on the segment, not a copy of the entry, so setters called on the temporary write to
    // shared memory.
    DirectorySlot slot (int index) { return DirectorySlot (raw.directory.view, index); }

    /** A directory entry as another process would have published it. */
    void writeForeignEntry (int index, std::uint64_t owner, bool bus, std::uint64_t entryGroup, const char* name)
    {
        auto s = slot (index);
        s.setIsBus (bus);
        s.setGroup (entryGroup);
        s.setStripName (name);
        // Set last, once role, group and name are in place, so that the entry is complete by the
        // time it has an owner.
        s.setOwner (owner);
        // The same owner goes to the same index of the other two segments, as for a real instance.
        DisconnectEntry (raw.disconnect.view, index).setOwner (owner);
        ModelLinkEntry (raw.modelLink.view, index).reset (owner);
    }

    zarvek::test::ScopedIpcNamespace space;
    zarvek::test::ConsoleSegments raw;
};

TEST_F (ConnectionDirectory, NothingIsPublishedIntoADamagedSegmentUntilHousekeepingMendsIt)
{
    struct Case
    {
        const char* what;
        std::uint8_t* view;
        // With these two values one formula reaches a slot in any of the three layouts.
        std::size_t slotsOffset, slotSize;
    };
    const Case segments[] = {
        { "directory", raw.directory.view, L::Directory::slotsOffset, L::Directory::slotSize },
        { "disconnect", raw.disconnect.view, L::Disconnect::slotsOffset, L::Disconnect::slotSize },
        { "model link", raw.modelLink.view, L::ModelLink::slotsOffset, L::ModelLink::slotSize },
    };
    for (const auto& c : segments)
    {
        SCOPED_TRACE (c.what);
        Connection pre (Role::pre);
        // Reads the first eight bytes of a slot, where all three layouts keep the owner id.
        const auto ownerAt = [&c] (int index) { return shared::load64 (c.view, c.slotsOffset + static_cast<std::size_t> (index) * c.slotSize); };
        const int own = slotOf (pre);
        // Stops here if there is no entry, because the index becomes a memory offset below.
        ASSERT_GE (own, 0);
        ASSERT_EQ (ownerAt (own), pre.getInstanceId());

        // Damaged with nothing of a living owner left in it, as by random bytes...
        std::memset (c.view + c.slotsOffset + static_cast<std::size_t> (own) * c.slotSize, 0, c.slotSize);
        shared::store<std::uint32_t> (c.view, L::Header::magic, 0x5a5a5a5a);

        // ...it stays free of this living instance through a publication.
        pre.setStripName ("Keys");
        EXPECT_EQ (ownerAt (own), 0u) << "published into a damaged segment";

        // Publishing a name leaves a damaged segment alone; it is maintain() that writes the
        // header again and then the entry. The index is looked up anew afterwards, and it counts
        // for whichever segment this round damaged.
        pre.maintain();
        EXPECT_NE (shared::load32 (c.view, L::Header::magic), 0x5a5a5a5au) << "not set up afresh";
        EXPECT_EQ (ownerAt (slotOf (pre)), pre.getInstanceId()) << "not published after";
    }
}

TEST_F (ConnectionDirectory, EveryInstanceHasItsOwnEntryWithItsRoleAndName)
{
    // Both have a default name from construction, before any call to setStripName.
    Connection pre (Role::pre), bus (Role::bus);
    const int preSlot = slotOf (pre), busSlot = slotOf (bus);
    ASSERT_GE (preSlot, 0);
    ASSERT_GE (busSlot, 0);
    EXPECT_NE (preSlot, busSlot);

    EXPECT_TRUE (slot (preSlot).isPre());
    EXPECT_EQ (slot (preSlot).stripName(), "Unnamed PRE");
    EXPECT_TRUE (slot (busSlot).isBus());
    EXPECT_EQ (slot (busSlot).stripName(), "BUS");

    // The last character takes two bytes in UTF-8 and must come back whole from the shared name
    // field.
    pre.setStripName (juce::String::fromUTF8 ("Gitarre \xC3\xBC"));
    EXPECT_EQ (slot (preSlot).stripName(), "Gitarre \xC3\xBC");
    EXPECT_EQ (DisconnectEntry (raw.disconnect.view, preSlot).owner(), pre.getInstanceId());
    EXPECT_EQ (ModelLinkEntry (raw.modelLink.view, preSlot).owner(), pre.getInstanceId());
}

TEST_F (ConnectionDirectory, AnEntryClearedByOthersComesBackWithTheNextRefresh)
{
    Connection pre (Role::pre);
    pre.setStripName ("Snare");
    const int index = slotOf (pre);
    slot (index).clear();

    // The name was wiped from shared memory with the entry, so it can only come back from the copy
    // the Connection keeps itself.
    pre.maintain();
    EXPECT_EQ (slot (slotOf (pre)).stripName(), "Snare");
}

TEST_F (ConnectionDirectory, ChangingGroupDropsEveryRequestForThePreviousConsole)
{
    Connection pre (Role::pre);
    const int index = slotOf (pre);
    // One request of each kind, all left over from before the switch. If one survived, the PRE
    // would act in its new console on something asked by the old one.
    slot (index).setConnectRequest (0x55);
    DisconnectEntry (raw.disconnect.view, index).setRequest (ownerIdIn (livingProcessId()), 0x55);
    ModelLinkEntry (raw.modelLink.view, index).setPendingModel (3);
    ModelLinkEntry (raw.modelLink.view, index).setPendingProtection (1);

    pre.switchConsole (group);

    EXPECT_EQ (slot (index).group(), group);
    EXPECT_EQ (slot (index).connectRequest(), 0u);
    EXPECT_EQ (DisconnectEntry (raw.disconnect.view, index).requestingBus(), 0u);
    EXPECT_EQ (DisconnectEntry (raw.disconnect.view, index).group(), 0u);
    // Nothing pending is -1 for model and protection, but 0 for ids and groups.
    EXPECT_EQ (ModelLinkEntry (raw.modelLink.view, index).pendingModel(), -1);
    EXPECT_EQ (ModelLinkEntry (raw.modelLink.view, index).pendingProtection(), -1);
}

TEST_F (ConnectionDirectory, AConnectRequestIsTakenOnceAndOnlyOutsideAConsole)
{
    Connection pre (Role::pre);
    const int index = slotOf (pre);

    slot (index).setConnectRequest (group);
    // Taking also clears the field, so the second call finds 0 and a request is followed once.
    EXPECT_EQ (pre.takeConnectRequest(), group);
    EXPECT_EQ (pre.takeConnectRequest(), 0u);

    slot (index).setConnectRequest (L::claimingOwner);
    EXPECT_EQ (pre.takeConnectRequest(), 0u) << "all ones is never a group";

    pre.switchConsole (0x77);
    slot (index).setConnectRequest (group);
    // In a console the request is dropped, not kept for later: otherwise the PRE would jump to
    // that group as soon as it left this one.
    EXPECT_EQ (pre.takeConnectRequest(), 0u);
    EXPECT_EQ (slot (index).connectRequest(), 0u) << "dropped";
}

TEST_F (ConnectionDirectory, ABusRequestsReachOnlyLivePresAndDisconnectOnlyFromTheSoleBus)
{
    Connection bus (Role::bus), pre (Role::pre), other (Role::pre);
    ASSERT_TRUE (bus.switchConsole (group));
    writeForeignEntry (150, ownerIdIn (zarvek::test::endedProcessId()), false, 0, "Gone");

    // Two ids are asked and one is counted, because the other belongs to an ended process. The
    // result is the number of PREs reached, not the number asked.
    EXPECT_EQ (bus.requestConnections (group, { pre.getInstanceId(), ownerIdIn (zarvek::test::endedProcessId()) }), 1);
    EXPECT_EQ (pre.requestConnections (group, { other.getInstanceId() }), 0) << "only a BUS asks";
    EXPECT_EQ (pre.takeConnectRequest(), group);
    EXPECT_EQ (other.takeConnectRequest(), 0u);
    // The PRE joins only now, since a disconnect request concerns a member of the BUS's group.
    ASSERT_TRUE (pre.switchConsole (group));

    EXPECT_EQ (bus.requestDisconnections (group, { pre.getInstanceId() }), 1);
    EXPECT_TRUE (pre.takeDisconnectRequest());
    EXPECT_FALSE (pre.takeDisconnectRequest()) << "taken once";

    // A second live BUS in the group: its requests are written by neither and honoured by none.
    Connection rival (Role::bus);
    ASSERT_TRUE (rival.switchConsole (group));
    EXPECT_EQ (bus.requestDisconnections (group, { pre.getInstanceId() }), 0);
    // Written straight into the entry, past the check the sender makes, to show that the PRE
    // checks for a sole BUS itself when it takes the request. A rival may join between the writing
    // and the taking.
    DisconnectEntry (raw.disconnect.view, slotOf (pre)).setRequest (bus.getInstanceId(), group);
    EXPECT_FALSE (pre.takeDisconnectRequest());
    EXPECT_EQ (DisconnectEntry (raw.disconnect.view, slotOf (pre)).requestingBus(), 0u) << "taken and ignored";
}

TEST_F (ConnectionDirectory, ABusListsLivePresAndClearsEntriesOfEndedProcesses)
{
    Connection bus (Role::bus), pre (Role::pre);
    pre.setStripName ("Kick");
    const auto ended = ownerIdIn (zarvek::test::endedProcessId());
    writeForeignEntry (100, ended, false, 0, "Ghost");
    writeForeignEntry (101, ownerIdIn (livingProcessId(), 101), false, 0x42, "Elsewhere");
    writeForeignEntry (102, ownerIdIn (livingProcessId(), 102), true, 0x42, "Other BUS");
    writeForeignEntry (103, ownerIdIn (livingProcessId(), 103), false, 0, "Neither");
    // The setter takes a bool and cannot produce such a role, so the byte is stored directly.
    shared::store<std::uint8_t> (zarvek::test::directorySlot (raw.directory.view, 103), L::Directory::isBus, 7);
    ModelLinkEntry (raw.modelLink.view, 101).setModelIndex (12);
    ModelLinkEntry (raw.modelLink.view, 101).setProtected (true);

    // Listing also tidies up: entry 100 of the ended process is cleared on the way. Of the others,
    // 102 is a BUS and 103 has no valid role, which leaves the PRE created here and 101, in index
    // order.
    const auto entries = bus.listPreEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].stripName, "Kick");
    EXPECT_EQ (entries[0].instanceId, pre.getInstanceId());
    EXPECT_TRUE (entries[0].acceptsDisconnect);
    EXPECT_TRUE (entries[0].hasModelLink);
    EXPECT_EQ (entries[1].stripName, "Elsewhere");
    EXPECT_EQ (entries[1].group, 0x42u);
    // A model index out of range reads as -1, while the protection flag stored beside it is still
    // used.
    EXPECT_EQ (entries[1].modelIndex, -1) << "12 is no model";
    EXPECT_TRUE (entries[1].isProtected);

    EXPECT_EQ (slot (100).owner(), 0u) << "the ended process's entry is cleared";
    EXPECT_EQ (slot (103).owner(), ownerIdIn (livingProcessId(), 103)) << "a role byte of 7 is neither PRE nor BUS: kept, not listed";
}

TEST_F (ConnectionDirectory, ConsolesAreLabelledByTheirBusAndId)
{
    // Apart from 0, the text shows the low 16 bits in upper-case hex without leading zeros:
    // 0x1a2b3c4d gives 3C4D and 0xab gives AB. Groups that differ only in higher bits therefore
    // look alike, so never use the text as a key.
    EXPECT_EQ (consoleIdText (0), "Not connected");
    EXPECT_EQ (consoleIdText (0x1a2b3c4d), "Console 3C4D");
    EXPECT_EQ (consoleIdText (0xab), "Console AB");
    EXPECT_EQ (consoleIdText (0xFFFF0000FFFF1234ull), "Console 1234");

    Connection bus (Role::bus), pre (Role::pre);
    ASSERT_TRUE (bus.switchConsole (0x1a2b3c4d));
    // The asking PRE is in no console: the name is looked up in the directory by group, so a
    // rename shows at the next call, and a group without a BUS gets the id text alone.
    EXPECT_EQ (pre.busNameForGroup (0x1a2b3c4d), "BUS");
    EXPECT_EQ (pre.consoleLabel (0x1a2b3c4d), "BUS / Console 3C4D");
    bus.setStripName ("Drums");
    EXPECT_EQ (pre.consoleLabel (0x1a2b3c4d), "Drums / Console 3C4D");
    EXPECT_EQ (pre.consoleLabel (0x99), "Console 99");
}

TEST_F (ConnectionDirectory, ClosingRemovesTheEntryOrLeavesItToTheNextLockHolder)
{
    // Kept outside the scope, because a closed Connection can no longer be asked for its id or
    // index.
    int index = -1;
    {
        Connection pre (Role::pre);
        index = slotOf (pre);
    }
    EXPECT_EQ (slot (index).owner(), 0u);

    std::uint64_t retiredId = 0;
    {
        Connection pre (Role::pre);
        index = slotOf (pre);
        retiredId = pre.getInstanceId();
        // A live process holds the lock while this instance goes.
        shared::store (raw.directory.view, L::Directory::lockWord, (std::uint64_t { livingProcessId() } << 32) + 1);
    }
    // The lock word names a living process, so the closing instance cannot get the lock. It leaves
    // its entry in place and raises the pending flag instead.
    EXPECT_EQ (slot (index).owner(), retiredId);
    EXPECT_EQ (shared::load8 (raw.retirement.view, L::Retirement::pendingFlag), 1);

    // Zero means unlocked; otherwise the lock below would still find the living holder.
    shared::store<std::uint64_t> (raw.directory.view, L::Directory::lockWord, 0);
    // Acquiring the lock is enough: the waiting entry is cleared as part of it, with no further
    // call.
    const DirectoryLock next (raw.directory.view, raw.retirement.view, 5);
    ASSERT_TRUE (next.acquired());
    EXPECT_EQ (slot (index).owner(), 0u);
}
} // namespace
