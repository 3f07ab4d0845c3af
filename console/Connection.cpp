#include "console/Connection.h"

#include "platform/Process.h"

namespace zarvek::console
{
void PsuTelemetryChannel::publishLevel (std::uint32_t, float) noexcept {}
void PsuTelemetryChannel::markInactive() noexcept {}

CompareState CompareChannel::readCompareState() const noexcept { return {}; }
void CompareChannel::heartbeat() noexcept {}
void CompareChannel::acknowledge (std::int32_t) noexcept {}

Connection::Connection (Role r) : role (r) {}

Connection::~Connection() = default;

void Connection::openConnectSegments()
{
    const auto low = static_cast<std::uint32_t> (juce::Random::getSystemRandom().nextInt());
    instanceId = (static_cast<std::uint64_t> (platform::currentProcessId()) << 32) | (low == 0 ? 1u : low);
    modelIndex = -1;
    modelHold = false;
}

void Connection::openToneSegment() {}

bool Connection::switchConsole (std::uint64_t groupId)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (auto* current = currentMembership.load(); current != nullptr && current->groupId == groupId && current->ready)
        return true;

    auto membership = std::make_unique<ConsoleMembership>();
    membership->groupId = groupId;
    membership->serial = nextSerial++;
    membership->ready = groupId == 0;
    membership->telemetry.instanceId = instanceId;
    membership->compare.isBus = isBus();
    membership->compare.group = groupId;

    currentMembership.store (membership.get());
    memberships.push_back (std::move (membership));
    currentGroup = groupId;
    discardUnusedMemberships();
    return currentMembership.load()->ready;
}

void Connection::publishEntry (std::uint64_t, const juce::String&) {}

void Connection::maintain()
{
    const std::lock_guard<std::mutex> lock (mutex);
    discardUnusedMemberships();
}

void Connection::discardUnusedMemberships()
{
    const auto* published = currentMembership.load();
    const auto usedSerial = audioMembershipSerial.load();
    const bool blockActive = audioBlockActive.load();

    memberships.erase (std::remove_if (memberships.begin(), memberships.end(),
                                       [&] (const auto& m)
                                       {
                                           return m.get() != published && (! blockActive || m->serial < usedSerial);
                                       }),
                       memberships.end());
}
} // namespace zarvek::console
