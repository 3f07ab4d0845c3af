/*
 * Saves the plugin's settings into the host's block and restores them. Help state, console group
 * and model hold live outside the parameters: saving adds them to a copy of the tree, and loading
 * hands them to their owners before the remaining tree is migrated and replaces the live one. A
 * listener on the live tree requests a gain-match reset when that tree is redirected.
 */
#include "DadereRurAudioProcessor.h"

#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "PreStateProperties.h"
#include "StateMigration.h"
#include "console/InstanceIds.h"
#include "plugins/shared/state/HelpState.h"
#include "plugins/shared/state/HostStateBlock.h"
#include "plugins/shared/state/ParameterStateTree.h"

namespace zarvek
{
void DadereRurAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto saved = parameters.copyState();
    zarvek::saveHelpState (saved, followHelp.load(), helpLanguage.load());
    // Group 0 is no console and is not written at all; loading turns the absent property back into
    // 0.
    if (const auto group = connection.currentGroup(); group != 0)
        saved.setProperty (state::consoleGroup, juce::String (zarvek::console::consoleGroupText (group)), nullptr);
    saved.setProperty (zarvek::pre::state::modelHold, connection.modelHold.load(), nullptr);
    zarvek::zeroParameterInState (saved, zarvek::pre::ids::gainMatch);

    zarvek::writeStateBlock (saved, destData);
}

void DadereRurAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An invalid tree ends the load before anything is changed, so the current settings stay.
    auto tree = zarvek::readStateBlock (data, sizeInBytes, parameters.state.getType());
    if (! tree.isValid())
        return;

    zarvek::restoreHelpState (tree, followHelp, helpLanguage);

    // A text that is no group id is ignored like a missing one: out of any console.
    const auto savedGroup = zarvek::console::parseConsoleGroupText (zarvek::takeProperty (tree, state::consoleGroup).toString().toStdString());
    setConsoleGroup (savedGroup.value_or (0));

    connection.setModelProtection (static_cast<bool> (zarvek::takeProperty (tree, zarvek::pre::state::modelHold)));

    zarvek::zeroParameterInState (tree, zarvek::pre::ids::gainMatch);
    zarvek::pre::migrateParameterState (tree);

    // Migration has to be finished by now, since this tree becomes the live one as it stands.
    parameters.replaceState (tree);

    // Read only after the replacement, so that the connection gets the loaded model and not the
    // previous one.
    connection.setModelIndex (getPreampIndex());
}

DadereRurAudioProcessor::LiveStateWatch::LiveStateWatch (juce::ValueTree& liveState, zarvek::pre::GainMatch& gainMatch)
    : state (liveState), match (gainMatch)
{
    state.addListener (this);
}

DadereRurAudioProcessor::LiveStateWatch::~LiveStateWatch()
{
    state.removeListener (this);
}

void DadereRurAudioProcessor::LiveStateWatch::valueTreeRedirected (juce::ValueTree&)
{
    // JUCE reports a redirect when another tree is assigned to the watched ValueTree object, not
    // when single properties change.
    match.requestReset();
}
} // namespace zarvek
