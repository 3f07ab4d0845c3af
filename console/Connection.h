#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvek::console
{
/** A PRE's per-console telemetry slot. */
struct PsuTelemetryChannel
{
    int slotIndex = -1;
    std::uint64_t instanceId = 0;

    void publishLevel (std::uint32_t flag, float level) noexcept;
    void markInactive() noexcept;
};

struct CompareState
{
    std::int32_t busCount = 0;
    bool original = false;
};

/** This instance's slot in the console's compare segment. */
struct CompareChannel
{
    bool isBus = false;
    std::uint64_t group = 0;

    CompareState readCompareState() const noexcept;
    void heartbeat() noexcept;
    void acknowledge (std::int32_t abState) noexcept;
};

/** One console group joined by a connection. */
struct ConsoleMembership
{
    std::uint64_t groupId = 0;
    std::uint64_t serial = 0;
    bool ready = false;
    PsuTelemetryChannel telemetry;
    CompareChannel compare;
};

enum class Role { pre, bus };

/** This instance's link to the other instances of its log-on session. */
class Connection
{
public:
    explicit Connection (Role role);
    ~Connection();

    void openConnectSegments();
    void openToneSegment();

    bool switchConsole (std::uint64_t groupId);
    void publishEntry (std::uint64_t groupId, const juce::String& name);
    void maintain();

    bool isBus() const noexcept { return role == Role::bus; }
    std::uint64_t getInstanceId() const noexcept { return instanceId; }
    std::uint64_t getCurrentGroup() const noexcept { return currentGroup.load(); }

    std::mutex mutex;
    juce::String stripName;

    std::atomic<ConsoleMembership*> currentMembership { nullptr };
    ConsoleMembership* audioMembership = nullptr;
    std::atomic<bool> audioBlockActive { false };
    std::atomic<std::uint64_t> audioMembershipSerial { 0 };

    std::atomic<std::int32_t> modelIndex { -1 };
    std::atomic<bool> modelHold { false };

private:
    void discardUnusedMemberships();

    Role role;
    std::uint64_t instanceId = 0;
    std::atomic<std::uint64_t> currentGroup { 0 };
    std::uint64_t nextSerial = 1;
    std::vector<std::unique_ptr<ConsoleMembership>> memberships;

    JUCE_DECLARE_NON_COPYABLE (Connection)
};
} // namespace zarvek::console
