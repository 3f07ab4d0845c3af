/*
 * Runs the processor's periodic work and the console link. Each tick applies pending mix link and
 * model changes from outside, then a finished level match; leave and join requests are looked at
 * on every sixth tick. Group changes go through setConsoleGroup, which keeps the registry slot in
 * step with the connection. The audio block publishes its own link flag and reads the group's from
 * the same registry.
 */
#include "DadereRurAudioProcessor.h"

#include "InstanceRegistry.h"
#include "ParameterIds.h"

#include <algorithm>

namespace
{
// At 33 ms a tick: console requests about every 200 ms, housekeeping about once a second.
constexpr int requestTickInterval = 6;
// A multiple of the request interval: ticks 0, 6, 12, 18 and 24 serve requests, and the wrap from
// 30 to 0 keeps that spacing.
constexpr int housekeepingTickInterval = 30;
} // namespace

void DadereRurAudioProcessor::timerCallback()
{
    const int tick = timerTicks;

    if (tick % requestTickInterval == 0)
    {
        // Leaving goes first, so an instance that has just left can join another console in the
        // same tick.
        serveLeaveRequest();
        if (connection.currentGroup() == 0)
            serveJoinRequest();
    }

    applyPendingMixLink();
    followModelLink();
    connection.setModelIndex (getPreampIndex());

    timerTicks = tick + 1;
    if (timerTicks == housekeepingTickInterval)
    {
        timerTicks = 0;
        connection.maintain();
    }

    applyGainMatchResult();
}

void DadereRurAudioProcessor::shareModelChoice (int preampIndex)
{
    // The parameter is set before the index is read back and shared, so that the console gets the
    // clamped choice.
    setParameterValueWithGesture (zarvek::pre::ids::model, static_cast<float> (juce::jlimit (0, numPreamps - 1, preampIndex)));
    connection.modelIndex.exchange (getPreampIndex());
    connection.shareModelChoice();
}

bool DadereRurAudioProcessor::setConsoleGroup (std::uint64_t group)
{
    const bool ready = connection.switchConsole (group);
    // The registry gets the group the connection reports after the switch, not the one asked for.
    zarvek::pre::instanceRegistry().setSlotGroup (registrySlot, registrySerial, connection.currentGroup());
    return ready;
}

void DadereRurAudioProcessor::setMixLink (bool state)
{
    zarvek::pre::instanceRegistry().setLinkForGroup (state, connection.currentGroup());
}

bool DadereRurAudioProcessor::isMixLinkActive() const
{
    return zarvek::pre::instanceRegistry().anyLinked (connection.currentGroup());
}

bool DadereRurAudioProcessor::publishMixLinkForBlock (std::uint64_t blockGroup) noexcept
{
    constexpr float onThreshold = 0.5f;
    auto& registry = zarvek::pre::instanceRegistry();
    // Publishing precedes the query, so this instance's own flag counts in the answer for the same
    // block.
    registry.publishSlot (registrySlot, registrySerial, plainValue (zarvek::pre::ids::mixLink) > onThreshold, blockGroup);
    return registry.anyLinked (blockGroup);
}

void DadereRurAudioProcessor::serveLeaveRequest()
{
    if (! connection.takeDisconnectRequest())
        return;

    setConsoleGroup (0);
    notifyNonParameterStateChanged();
}

void DadereRurAudioProcessor::serveJoinRequest()
{
    const auto requested = connection.takeConnectRequest();
    if (requested == 0)
        return;

    // Only a console with exactly one BUS is joined; a shared one is ambiguous.
    const auto consoles = connection.listConsoles();
    const bool listedAlone = std::any_of (consoles.begin(), consoles.end(),
                                          [requested] (const auto& console) { return console.group == requested && ! console.duplicate; });
    if (! listedAlone)
        return;

    if (setConsoleGroup (requested))
    {
        // The link is set only after the join succeeded, because setMixLink acts on the current
        // group.
        setMixLink (true);
        notifyNonParameterStateChanged();
    }
}

void DadereRurAudioProcessor::followModelLink()
{
    const auto update = connection.pollModelLink();
    if (update.holdChanged)
        notifyNonParameterStateChanged();
    // A negative model means that nothing was requested.
    if (update.requestedModel >= 0)
        setParameterValueWithGesture (zarvek::pre::ids::model, static_cast<float> (update.requestedModel));
}

void DadereRurAudioProcessor::applyPendingMixLink()
{
    const auto pending = zarvek::pre::instanceRegistry().takePending (*this);
    // Any value other than 0 or 1 leaves the parameter alone.
    if (pending == 0 || pending == 1)
        setParameterValueWithGesture (zarvek::pre::ids::mixLink, static_cast<float> (pending));
}

void DadereRurAudioProcessor::applyGainMatchResult()
{
    // After a state or preset load the next block drops any result; one that a
    // block running during the load still handed over is from before it.
    if (levelMatch.resetRequested.load())
        return;

    const auto result = levelMatch.takeResult();
    if (! result.finished)
        return;

    // A match can finish without a level: the output then stays as it is, but the match parameter
    // is still switched off.
    if (result.outputDb.has_value())
        setParameterValueWithGesture (zarvek::pre::ids::output, *result.outputDb);
    setParameterValueWithGesture (zarvek::pre::ids::levelMatch, 0.0f);
}
