/*
 * Turns the state of a console connection into decisions for each audio block and into periodic
 * duties on the message thread. beginBlock adopts a membership and keeps its findings in block,
 * and endBlock reads them back for the acknowledgement, so the two must run as a pair and in that
 * order. timerTick serves leave and join requests and the model link for a PRE, and starts
 * housekeeping for both roles.
 */
#include "ConsoleSession.h"

#include "console/InstanceIds.h"
#include "console/SegmentLayouts.h"

#include <algorithm>

namespace zarvek::console
{
// The owner is dropped for a BUS, so a non-null owner doubles as the test for a PRE in timerTick.
ConsoleSession::ConsoleSession (Connection& connectionToUse, PreConsoleOwner* preOwner)
    : connection (connectionToUse), owner (connection.isBus() ? nullptr : preOwner)
{
    jassert (connection.isBus() || owner != nullptr);
}

ConsoleBlock ConsoleSession::beginBlock (bool bypassed) noexcept
{
    auto& membership = connection.beginAudioBlock();

    block = {};
    block.membership = &membership;
    block.compare = membership.compare.readCompareState();
    block.originalRequested = membership.ready && block.compare.original;
    // The group is tested as well because the membership of group 0 is ready too. With two BUSes
    // in the console busCount is 2 and the block is not active, yet originalRequested can still be
    // set.
    block.active = membership.ready && membership.group != 0 && block.compare.busCount == 1;
    block.processWet = ! bypassed && ! block.originalRequested;

    if (! connection.isBus())
    {
        if (block.active)
            block.tone = connection.getToneChannel().readTone (membership.group);

        // A bypassed block in an active console has processWet false, so its telemetry is marked
        // inactive and no level is announced for a signal that is not processed.
        block.publishTelemetry = block.processWet && block.active;
        if (! block.publishTelemetry)
            membership.telemetry.markInactive();
    }
    return block;
}

void ConsoleSession::endBlock (bool crossfadeSettled) noexcept
{
    using layout::Compare;
    if (! connection.isBus())
    {
        auto state = Compare::notSettled;
        // The answer uses the request seen at the start of the block. A request that changes
        // during the block is therefore not acknowledged before a crossfade towards it has run.
        if (crossfadeSettled)
            state = block.originalRequested ? Compare::original : Compare::processed;
        block.membership->compare.acknowledge (state);
    }

    // Only now may the message thread free the memberships this block has left.
    connection.endAudioBlock();
}

void ConsoleSession::timerTick()
{
    // The count runs from 0 to 29, so requests are served at 0, 6, 12, 18 and 24. As 30 is a
    // multiple of 6, the spacing stays even when the count wraps.
    const int tick = timerTicks;

    if (owner != nullptr)
    {
        if (tick % requestTickInterval == 0)
        {
            // Leaving comes first, so a PRE asked to leave one console and join another can do
            // both in the same tick.
            serveLeaveRequest();
            if (connection.currentGroup() == 0)
                serveJoinRequest();
        }
        followModelLink();
    }

    timerTicks = tick + 1;
    if (timerTicks == housekeepingTickInterval)
    {
        timerTicks = 0;
        connection.maintain();
    }
}

bool ConsoleSession::requestsOriginal()
{
    const std::lock_guard<std::mutex> lock (connection.mutex);
    auto* membership = connection.currentMembership.load();
    return membership != nullptr && membership->ready && membership->compare.readCompareState().original;
}

ConsoleView ConsoleSession::view()
{
    ConsoleView shown;
    shown.compare = connection.readCompareState();
    shown.group = connection.currentGroup();
    shown.linkOpen = connection.isLinkOpen();
    // Group 0 counts as ready because there is no console to open.
    shown.membershipReady = shown.group == 0 || connection.isConsoleAvailable();
    if (shown.group != 0 && shown.compare.busCount == 1)
        shown.busName = connection.busNameForGroup (shown.group);
    return shown;
}

void ConsoleSession::withdrawBlockMarks() noexcept
{
    if (auto* membership = connection.audioMembership)
    {
        membership->telemetry.markInactive();
        membership->compare.withdrawAcknowledgement();
    }
}

bool ConsoleSession::leadNewConsole()
{
    return connection.switchConsole (makeConsoleGroupId());
}

void ConsoleSession::restoreBusConsole (std::optional<std::uint64_t> savedGroup, bool modelLinkEnabled)
{
    // A saved group dropped here counts as missing below. If 7 is saved but led by another BUS, a
    // BUS now in 5 stays in 5, and one in no console gets a new id. A saved 0 still has a value,
    // so no id is made for it.
    if (savedGroup.has_value() && *savedGroup != 0 && connection.isLedByAnotherBus (*savedGroup))
        savedGroup.reset();

    auto group = savedGroup.value_or (connection.currentGroup());
    if (! savedGroup.has_value() && group == 0)
        group = makeConsoleGroupId();

    connection.switchConsole (group);
    connection.restoreModelLinkEnabled (modelLinkEnabled);
    connection.requestCompareState (0);
}

void ConsoleSession::sendPreDrive (float db) noexcept
{
    connection.getToneChannel().writePreDrive (db);
}

void ConsoleSession::sendPreAliveAmount (float percent) noexcept
{
    constexpr float perCent = 0.01f;
    // The parameter is in per cent and the channel takes a factor, so 50 becomes 0.5.
    connection.getToneChannel().writeAliveFactor (percent * perCent);
}

void ConsoleSession::serveLeaveRequest()
{
    if (! connection.takeDisconnectRequest())
        return;

    owner->joinConsole (0);
    // The console group is part of what the host saves, so leaving has to be reported as well as
    // joining.
    owner->nonParameterStateChanged();
}

void ConsoleSession::serveJoinRequest()
{
    const auto requested = connection.takeConnectRequest();
    if (requested == 0)
        return;

    // Only a console with exactly one BUS is joined; a shared one is ambiguous.
    const auto consoles = connection.listConsoles();
    // A console that is no longer in the list is declined in the same way as a duplicate one.
    const bool listedAlone = std::any_of (consoles.begin(), consoles.end(),
                                          [requested] (const auto& console) { return console.group == requested && ! console.duplicate; });
    if (! listedAlone)
        return;

    if (owner->joinConsole (requested))
    {
        owner->joinedOnRequest();
        owner->nonParameterStateChanged();
    }
}

void ConsoleSession::followModelLink()
{
    // The link is polled before the own model is shared, so a model the owner takes over at once
    // goes out in the same tick. Negative values mean no model and are passed on in neither
    // direction.
    const auto update = connection.pollModelLink();
    if (update.holdChanged)
        owner->nonParameterStateChanged();
    if (update.requestedModel >= 0)
        owner->takeLinkedModel (update.requestedModel);

    if (const int model = owner->currentModel(); model >= 0)
        connection.setModelIndex (model);
}
} // namespace zarvek::console
