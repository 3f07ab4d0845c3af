#include "console/Connection.h"

#include "console/AudioProgress.h"
#include "console/DirectoryLock.h"
#include "platform/Process.h"

#include <algorithm>

namespace zarvek::console
{
Connection::Connection (Role r)
    : role (r)
{
    openConnectSegments();
    openToneSegment();
    switchConsole (0);
}

Connection::~Connection()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        currentMembership.store (nullptr);
        audioMembership = nullptr;
        // Oldest first, each releasing its compare and telemetry slots.
        while (! memberships.empty())
            memberships.erase (memberships.begin());
    }

    tone.close();
    closeConnectSegments();
}

void Connection::openToneSegment()
{
    tone.open (isBus());
}

bool Connection::switchConsole (std::uint64_t group)
{
    const std::lock_guard<std::mutex> lock (mutex);

    auto* current = currentMembership.load();
    if (current != nullptr && current->group == group && current->ready)
        return true;

    return join (group, SegmentWait::opening);
}

bool Connection::join (std::uint64_t group, SegmentWait wait)
{
    auto* current = currentMembership.load();
    auto membership = std::make_unique<ConsoleMembership> (role, group, ++serialCounter, wait);
    auto* created = membership.get();

    // Readers stop counting the old console at once, not when it is discarded.
    if (current != nullptr)
        current->compare.deactivate();

    memberships.push_back (std::move (membership));
    currentMembership.store (created);
    currentGroupId.store (group);
    tone.setGroup (group);

    publishEntry (group, stripName);
    pruneMemberships();
    return created->ready;
}

void Connection::maintain()
{
    const std::lock_guard<std::mutex> lock (mutex);

    auto* current = currentMembership.load();
    if (isBus() && current != nullptr)
        current->compare.heartbeat();

    for (auto& membership : memberships)
        membership->telemetry.reapDeadSlots();

    const bool membershipFailedCheck = mendSegments();
    publishEntry (currentGroup(), stripName);
    tone.reapDeadSlots();
    pruneMemberships();
    rejoinConsole (membershipFailedCheck);
}

bool Connection::mendSegments()
{
    // A round looks every name up and may wait a few milliseconds for another process's
    // opener or lock holder; an editor calls this every 33 ms, and a segment no one can
    // mend must not cost every tick. A removed name shows nowhere but under the name, so
    // every round checks everything held.
    const auto now = std::chrono::steady_clock::now();
    if (now < lastMend + mendInterval)
        return false;
    lastMend = now;

    // Where the others look for this process's mark, should the lock file have gone.
    platform::keepSessionMark();
    repairHeldSegments();

    // What did not open at construction (a name another process held for a while, an opener
    // elsewhere that was stuck) is tried again; housekeeping then publishes the entry.
    openMissingConnectSegments (SegmentWait::housekeeping);
    tone.openIfMissing (isBus(), currentGroup());

    auto* current = currentMembership.load();
    current->repair();
    return current->failsCheck();
}

void Connection::repairHeldSegments()
{
    // Each follows its name first, without the lock: attaching writes nothing into an
    // object others use (a new one is zeroed by whoever made it, before anyone else can
    // map it), and the directory's lock word lives in the object its name leads to.
    for (auto* segment : { &directory, &disconnect, &retirement, &modelLink })
        attachToName (*segment);

    if (connectSegmentsDamaged())
    {
        // Their writers hold the directory lock: none writes while they are mended.
        DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
        if (lock.acquired())
        {
            mendHeader (disconnect, initMutexNameOf<layout::Disconnect>(), layout::Disconnect::spec);
            mendHeader (retirement, initMutexNameOf<layout::Retirement>(), layout::Retirement::spec);
            mendHeader (modelLink, initMutexNameOf<layout::ModelLink>(), layout::ModelLink::spec);

            // Last: set up afresh, the directory's header takes the lock word with it, and
            // this lock is gone. A header written again keeps the lock word, which this lock
            // gives back. Judged under the lock: another instance may have mended the
            // directory since it was seen damaged, and then the lock word is this one's,
            // to be given back (forgotten, it stayed taken for good).
            if (isDamaged (directory, layout::Directory::spec)
                && mendHeader (directory, initMutexNameOf<layout::Directory>(), layout::Directory::spec) == Mending::setUpAfresh)
                lock.forgetAfterReset();
        }
    }

    // Tone slots are claimed by compare-and-swap, not under the directory lock.
    tone.repair (currentGroup());
}

void Connection::rejoinConsole (bool currentFailedCheck)
{
    // A membership whose mapping was cut short under it meets the others again in the
    // segment, grown back: its slots count again where the segment kept them, and a
    // membership that let go of it could not release them any more.
    for (auto& membership : memberships)
        membership->reattach();

    // Joined afresh, the console's segments are opened again by their names: one cut short
    // or made longer is set back to its size, one damaged in place is set up anew once no
    // living instance holds a slot in it, one whose name went to another object is met
    // there (the audio thread leaves the old mapping when it adopts the new membership, and
    // the old one goes only then), and new slots are claimed. A membership that never had
    // everything (a segment that did not open, no free slot) is joined again too, until one
    // is ready; so is one of no console whose compare segment did not open (a full shared
    // memory, say), without which the instance finds no console to join. About once a
    // second (an editor calls this on every tick).
    auto* current = currentMembership.load();
    const auto now = std::chrono::steady_clock::now();
    const bool whole = current->ready && current->compare.isOpen();
    if ((whole && ! current->isDamaged() && ! currentFailedCheck) || now < lastRejoin + mendInterval)
        return;

    lastRejoin = now;
    // A console the BUS switched to "ORIGINAL" stays so: the request lived in the lost slot.
    const auto request = current->compare.lastRequest();
    join (current->group, SegmentWait::housekeeping);
    if (isBus() && request != 0)
        currentMembership.load()->compare.writeRequest (request);
}

void Connection::pruneMemberships()
{
    const auto progress = readAudioProgress (audioBlockActive, audioMembershipSerial);
    const auto* current = currentMembership.load();

    const auto discard = [&] (const std::unique_ptr<ConsoleMembership>& membership)
    {
        return membership.get() != current && isOutOfAudioReach (membership->serial, progress);
    };

    memberships.erase (std::remove_if (memberships.begin(), memberships.end(), discard), memberships.end());
}

void Connection::setStripName (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (mutex);
    stripName = name;
    publishEntry (currentGroup(), stripName);
}

bool Connection::connectSegmentsDamaged() const noexcept
{
    return isDamaged (directory, layout::Directory::spec) || isDamaged (disconnect, layout::Disconnect::spec)
        || isDamaged (retirement, layout::Retirement::spec) || isDamaged (modelLink, layout::ModelLink::spec);
}

bool Connection::isLinkOpen()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return directory.view != nullptr && disconnect.view != nullptr && retirement.view != nullptr && modelLink.view != nullptr
        && tone.view() != nullptr && currentMembership.load()->compare.isOpen();
}

bool Connection::holdsDamagedSegment()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return failsCheck (directory, layout::Directory::spec) || failsCheck (disconnect, layout::Disconnect::spec)
        || failsCheck (retirement, layout::Retirement::spec) || failsCheck (modelLink, layout::ModelLink::spec) || tone.failsCheck()
        || currentMembership.load()->failsCheck();
}

std::size_t Connection::heldMembershipCount()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return memberships.size();
}

ConsoleMembership& Connection::beginAudioBlock() noexcept
{
    audioBlockActive.store (true);

    auto* published = currentMembership.load();
    if (published != audioMembership)
    {
        if (audioMembership != nullptr)
            audioMembership->telemetry.markInactive();
        audioMembership = published;
    }

    if (isBus())
        audioMembership->compare.heartbeat();
    return *audioMembership;
}

void Connection::endAudioBlock() noexcept
{
    if (audioMembership != nullptr)
        audioMembershipSerial.store (audioMembership->serial);
    audioBlockActive.store (false);
}

std::vector<ConsoleListEntry> Connection::listConsoles()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return currentMembership.load()->compare.listConsoles();
}

juce::String consoleIdText (std::uint64_t group)
{
    if (group == 0)
        return "Not connected";

    constexpr int shownDigits = 4;
    const auto digits = juce::String::toHexString (static_cast<juce::int64> (group)).toUpperCase();
    return "Console " + digits.substring (std::max (0, digits.length() - shownDigits));
}

juce::String Connection::consoleLabel (std::uint64_t group)
{
    const auto name = busNameForGroup (group);
    return name.isNotEmpty() ? name + " / " + consoleIdText (group) : consoleIdText (group);
}
} // namespace zarvek::console
