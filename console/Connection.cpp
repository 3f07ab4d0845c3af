#include "console/Connection.h"

#include "console/AudioProgress.h"
#include "console/DirectoryLock.h"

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

    return join (group);
}

bool Connection::join (std::uint64_t group)
{
    auto* current = currentMembership.load();
    auto membership = std::make_unique<ConsoleMembership> (role, group, ++serialCounter);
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

    repairHeldSegments();
    publishEntry (currentGroup(), stripName);
    tone.reapDeadSlots();
    pruneMemberships();

    // A console whose segments were damaged (or refused as damaged) is joined afresh:
    // the new membership opens them again, which sets up anew a damaged segment that no
    // living instance holds a slot in any more, and claims new slots.
    if (current != nullptr && ! current->isIntact())
        join (current->group);
}

void Connection::repairHeldSegments()
{
    const auto damaged = [] (const SharedSegment& segment, const layout::SegmentSpec& spec)
    {
        return segment.view != nullptr && ! isIntact (segment, spec);
    };

    const bool directoryDamaged = damaged (directory, layout::Directory::spec);
    if (directoryDamaged || damaged (disconnect, layout::Disconnect::spec) || damaged (retirement, layout::Retirement::spec)
        || damaged (modelLink, layout::ModelLink::spec))
    {
        // Their writers hold the directory lock: none writes while they are set up afresh.
        DirectoryLock lock (directory.view, retirement.view, directoryLockTimeoutMs);
        if (lock.acquired())
        {
            repairInPlace (disconnect, initMutexNameOf<layout::Disconnect>(), layout::Disconnect::spec);
            repairInPlace (retirement, initMutexNameOf<layout::Retirement>(), layout::Retirement::spec);
            repairInPlace (modelLink, initMutexNameOf<layout::ModelLink>(), layout::ModelLink::spec);

            // Last: the lock word lives in the directory's header.
            if (repairInPlace (directory, initMutexNameOf<layout::Directory>(), layout::Directory::spec) && directoryDamaged)
                lock.forgetAfterReset();
        }
    }
    tone.repair (currentGroup());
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
