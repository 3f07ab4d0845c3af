#pragma once

#include "console/CompareChannel.h"
#include "console/ConsoleChoices.h"
#include "console/ConsoleMembership.h"
#include "console/OwnSlot.h"
#include "console/PsuTelemetryChannel.h"
#include "console/Role.h"
#include "console/SharedSegment.h"
#include "console/ToneChannel.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvek::console
{
/** What a PRE's model-link poll brought. */
struct ModelLinkUpdate
{
    std::int32_t requestedModel = -1; ///< model index to take, -1 for none
    bool holdChanged = false;         ///< the protection ("modelHold") flag changed
};

/** One PRE of the directory as a BUS lists it. */
struct PreEntry
{
    std::uint64_t instanceId = 0;
    std::uint64_t group = 0; ///< 0 = in no console
    juce::String stripName;
    bool acceptsDisconnect = false; ///< owns its disconnect entry
    std::int32_t modelIndex = -1;   ///< -1 without a model-link entry
    bool isProtected = false;       ///< pending protection request if any, else its flag
    bool hasModelLink = false;      ///< owns its model-link entry
};

/** "Console " and the last four hexadecimal digits of the group in upper case;
    "Not connected" for group 0. */
juce::String consoleIdText (std::uint64_t group);

/** One plug-in instance's whole presence in the console link: its directory
    entry with the disconnect and model-link entries of the same index, the tone
    channel, and its console memberships.

    Threads: the message thread (and the host's state and track-property calls)
    use everything but beginAudioBlock and endAudioBlock, which only the audio
    thread calls. The audio thread never locks: the message thread publishes a
    membership through currentMembership and keeps every membership the audio
    thread may still touch until the audio thread has reported a later one.
    Lock order: this object's mutex before the directory lock. Destroy it only
    after audio processing and timers have stopped. */
class Connection final : public ConsoleChoices
{
public:
    /** Opens the directory, disconnect, retirement, model-link and tone segments
        (a BUS claims a tone slot), publishes the entry and joins no console. */
    explicit Connection (Role role);
    ~Connection();

    //==============================================================================
    // Consoles

    /** Joins the group (0 = no console). True when the new membership is ready,
        or at once when the current one already has the group and is ready. The
        group becomes current even when the membership is not ready. */
    bool switchConsole (std::uint64_t group);

    /** Housekeeping, about once a second (and every editor tick): heartbeat,
        dead telemetry and tone slots, directory refresh, membership pruning; at
        most once per mendInterval each, the check of every segment held (see failsCheck)
        with the mending of what fails it, the opening of segments that never
        opened, and joining the console afresh when its membership lost a slot,
        failed the check or never had everything. Waits only a few milliseconds for
        another process's opener of a segment. */
    void maintain();

    std::uint64_t currentGroup() const noexcept override { return currentGroupId.load(); }

    /** The host's track name; republishes the directory entry. */
    void setStripName (const juce::String& name);

    /** The consoles that live BUS instances announce. */
    std::vector<ConsoleListEntry> listConsoles() override;

    /** The name of the group's live BUS; empty when there is none or the directory cannot be had. */
    juce::String busNameForGroup (std::uint64_t group);

    /** BUS name, " / " and the console id text; the id text alone without a name. */
    juce::String consoleLabel (std::uint64_t group) override;

    //==============================================================================
    // Audio thread, once per block

    /** Adopts the published membership (a replaced one stops counting in its
        console's load) and returns it; a BUS stamps its heartbeat. */
    ConsoleMembership& beginAudioBlock() noexcept;

    /** Reports the serial of the membership the block used. */
    void endAudioBlock() noexcept;

    //==============================================================================
    // Directory entry, requests and model link (directory lock, 5 ms)

    void publishEntry (std::uint64_t group, const juce::String& name);

    /** PRE: the console a BUS asked this PRE to join, taken once; 0 for none or
        when the PRE is in a console already. */
    std::uint64_t takeConnectRequest();

    /** PRE: true when the sole live BUS of the current console asked it to leave. */
    bool takeDisconnectRequest();

    void setModelIndex (int index);
    void shareModelChoice();
    ModelLinkUpdate pollModelLink();
    void setModelProtection (bool protect);

    //==============================================================================
    // BUS side

    /** Sets the console's A/B request: 0 "PROCESSED", 1 "ORIGINAL". False when this
        BUS has no compare slot or is not the group's only live BUS. */
    bool requestCompareState (int index);
    CompareState readCompareState();
    bool isConsoleAvailable();
    CompareStatusCounts countConsolePres();

    /** A live BUS other than this instance announces the group; false when the
        directory cannot be had. */
    bool isLedByAnotherBus (std::uint64_t group);

    /** The live PREs of the directory; entries of processes that ended are cleared. */
    std::vector<PreEntry> listPreEntries();

    void setModelLinkEnabled (bool enabled, bool& applied);
    void restoreModelLinkEnabled (bool enabled);

    /** Asks free, live PREs among the ids to join the group; returns how many were asked. */
    int requestConnections (std::uint64_t group, const std::vector<std::uint64_t>& preIds);

    /** Asks the group's live PREs among the ids to leave it, when this BUS is the
        group's sole live BUS; returns how many were asked. */
    int requestDisconnections (std::uint64_t group, const std::vector<std::uint64_t>& preIds);

    /** Asks a PRE of the group to protect its model from model link (or not);
        true when the request was written. */
    bool requestModelProtection (std::uint64_t group, std::uint64_t preId, bool protect);

    //==============================================================================

    bool isBus() const noexcept { return role == Role::bus; }
    std::uint64_t getInstanceId() const noexcept { return instanceId; }
    bool isRegistered() const noexcept { return registered.load(); }

    std::uint8_t* directoryView() const noexcept { return directory.view; }
    std::uint8_t* disconnectView() const noexcept { return disconnect.view; }
    std::uint8_t* retirementView() const noexcept { return retirement.view; }
    std::uint8_t* modelLinkView() const noexcept { return modelLink.view; }

    ToneChannel& getToneChannel() noexcept { return tone; }

    /** Every segment the instance needs outside a console is open: the directory,
        disconnect, retirement, model-link and tone segments and the compare segment.
        Without them (a full shared memory, a name held by something else) the plug-in
        plays on without its console, and housekeeping opens them once it can. */
    bool isLinkOpen();

    /** Something the instance holds (a segment it opened, a slot it claimed) fails
        housekeeping's check (see failsCheck), which has not mended it yet. */
    bool holdsDamagedSegment();

    /** Memberships not yet discarded, the current one included. */
    std::size_t heldMembershipCount();

    static constexpr int directoryLockTimeoutMs = 5;

    /** How often housekeeping checks and mends or opens segments, and may join a console
        afresh: a little less than the processors' own housekeeping period (30 ticks of
        33 ms), so that each of their rounds mends, not every other one. */
    static constexpr std::chrono::milliseconds mendInterval { 900 };

    //==============================================================================
    // Shared with the processors

    std::atomic<std::int32_t> modelIndex { -1 };  ///< PRE: current model 0..7, -1 until set
    std::atomic<bool> modelHold { false };        ///< PRE: the model is protected from model link
    std::atomic<bool> modelLinkEnabled { false }; ///< BUS: MODEL LINK is on

    std::mutex mutex;       ///< guards the memberships, their publication and the strip name
    juce::String stripName; ///< the host's track name, empty until the host gives one

    /** The membership the message thread published last; never null after construction. */
    std::atomic<ConsoleMembership*> currentMembership { nullptr };
    /** True while the audio thread is inside a block. */
    std::atomic<bool> audioBlockActive { false };
    /** Audio thread only: the membership it adopted. */
    ConsoleMembership* audioMembership = nullptr;
    /** Serial of the membership the audio thread finished its last block with. */
    std::atomic<std::uint64_t> audioMembershipSerial { 0 };

private:
    /** Takes the directory lock and finds this instance's own slot under it. */
    OwnSlot lockOwnSlot (OwnSlot::Kind kind)
    {
        return { kind, directory.view, retirement.view, modelLink.view, instanceId, directoryLockTimeoutMs };
    }

    void openConnectSegments();
    /** The directory, disconnect, retirement and model-link segments that are not open. */
    void openMissingConnectSegments (SegmentWait wait);
    void openToneSegment();
    void closeConnectSegments();
    void pruneMemberships();

    /** The directory, disconnect, retirement or model-link segment was damaged since it
        opened, as its mapping shows (see isDamaged). */
    bool connectSegmentsDamaged() const noexcept;

    /** At most once per mendInterval: repairHeldSegments, the segments that never opened
        opened, and the current membership's headers mended; true when that membership
        fails the check (see failsCheck) and is to be joined afresh. Under the mutex. */
    bool mendSegments();

    /** The segments held for the instance's life are attached to what their names lead
        to and their headers mended (see repairSegment); the entry is published again
        after, in a new object as in a mended one. Attached at the same addresses: every
        thread that reads them (the audio thread the tone, a BUS's parameter listeners
        its tone slot) reads the one object or the other, never an unmapped address. */
    void repairHeldSegments();

    /** Publishes a new membership of the group; under the mutex. */
    bool join (std::uint64_t group, SegmentWait wait);

    /** Joins the console afresh when its membership is damaged, failed the check or is not
        ready, at most once per mendInterval, until a join is ready again; a BUS's new
        membership carries the A/B request of the one it replaces. Under the mutex. */
    void rejoinConsole (bool currentFailedCheck);

    std::atomic<bool> registered { false };
    const Role role;
    std::uint64_t instanceId = 0;
    SharedSegment directory, disconnect, retirement, modelLink;
    ToneChannel tone;
    std::vector<std::unique_ptr<ConsoleMembership>> memberships; // oldest first
    std::atomic<std::uint64_t> currentGroupId { 0 };
    std::uint64_t serialCounter = 0;
    std::chrono::steady_clock::time_point lastMend, lastRejoin;

    JUCE_DECLARE_NON_COPYABLE (Connection)
};
} // namespace zarvek::console
