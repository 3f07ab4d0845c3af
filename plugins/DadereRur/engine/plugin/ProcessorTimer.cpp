/*
 * Carries out the processor's periodic work and its dealings with the console and the mix link.
 * Each tick runs the console session first, then takes a pending mix-link value and then a
 * finished gain-match result, turning these two into parameter changes. The console methods go
 * through the connection and pass its current group to the shared registry.
 */
#include "DadereRurAudioProcessor.h"

#include "InstanceRegistry.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"

namespace zarvek
{
void DadereRurAudioProcessor::timerCallback()
{
    consoleSession.timerTick();
    applyPendingMixLink();
    applyGainMatchResult();
}

void DadereRurAudioProcessor::shareModelChoice (int preampIndex)
{
    // The index is limited to the existing characters, and the connection then gets the value read
    // back from getPreampIndex, before the choice is shared.
    setParameterValueWithGesture (zarvek::pre::ids::character, static_cast<float> (juce::jlimit (0, zarvek::pre::numCharacters - 1, preampIndex)));
    connection.modelIndex.exchange (getPreampIndex());
    connection.shareModelChoice();
}

bool DadereRurAudioProcessor::setConsoleGroup (std::uint64_t group)
{
    const bool ready = connection.switchConsole (group);
    // The group is read back from the connection, so the registry records where the switch ended,
    // even if that is not the group asked for.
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

bool DadereRurAudioProcessor::joinConsole (std::uint64_t group)
{
    return setConsoleGroup (group);
}

void DadereRurAudioProcessor::joinedOnRequest()
{
    // The link is set for the current group, so the join has to come before this call.
    setMixLink (true);
}

int DadereRurAudioProcessor::currentModel()
{
    return getPreampIndex();
}

void DadereRurAudioProcessor::takeLinkedModel (int index)
{
    // Sets the parameter alone. Unlike shareModelChoice it does not share the choice again, and it
    // does not limit the index.
    setParameterValueWithGesture (zarvek::pre::ids::character, static_cast<float> (index));
}

void DadereRurAudioProcessor::applyPendingMixLink()
{
    const auto pending = zarvek::pre::instanceRegistry().takePending (connection);
    // Anything but 0 or 1 means there is nothing to apply, and the parameter is left untouched.
    if (pending == 0 || pending == 1)
        setParameterValueWithGesture (zarvek::pre::ids::mixLink, static_cast<float> (pending));
}

void DadereRurAudioProcessor::applyGainMatchResult()
{
    // After a state or preset load the next block drops any result; one that a
    // block running during the load still handed over is from before it.
    if (gainMatch.resetRequested.load())
        return;

    const auto result = gainMatch.takeResult();
    if (! result.finished)
        return;

    // A measurement can finish without a level: the output then stays as it is and only the
    // gain-match switch returns to 0.
    if (result.outputDb.has_value())
        setParameterValueWithGesture (zarvek::pre::ids::output, *result.outputDb);
    setParameterValueWithGesture (zarvek::pre::ids::gainMatch, 0.0f);
}
} // namespace zarvek
