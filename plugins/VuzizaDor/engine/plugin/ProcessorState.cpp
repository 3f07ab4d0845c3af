#include "VuzizaDorAudioProcessor.h"

#include "BusStateProperties.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "StateMigration.h"
#include "console/InstanceIds.h"
#include "plugins/shared/state/HelpState.h"
#include "plugins/shared/state/HostStateBlock.h"
#include "plugins/shared/state/ParameterStateTree.h"

#include <optional>

namespace zarvek
{
namespace
{
namespace ids = zarvek::bus::ids;

/** The saved console group: none when the property is missing or its text is no group id. */
std::optional<std::uint64_t> takeConsoleGroup (juce::ValueTree& tree)
{
    if (! tree.hasProperty (zarvek::state::consoleGroup))
        return std::nullopt;
    return zarvek::console::parseConsoleGroupText (zarvek::takeProperty (tree, zarvek::state::consoleGroup).toString().toStdString());
}

bool takeModelLinkEnabled (juce::ValueTree& tree)
{
    const bool saved = tree.hasProperty (bus::state::modelLinkEnabled) ? static_cast<bool> (tree[bus::state::modelLinkEnabled]) : true;
    tree.removeProperty (bus::state::modelLinkEnabled, nullptr);
    return saved;
}
} // namespace

void VuzizaDorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto saved = parameters.copyState();
    zarvek::saveHelpState (saved, followHelp.load(), helpLanguage.load());
    saved.setProperty (zarvek::state::consoleGroup, juce::String (zarvek::console::consoleGroupText (connection.currentGroup())), nullptr);
    saved.setProperty (bus::state::modelLinkEnabled, connection.modelLinkEnabled.load(), nullptr);
    zarvek::zeroParameterInState (saved, ids::gainMatch);

    zarvek::writeStateBlock (saved, destData);
}

void VuzizaDorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto tree = zarvek::readStateBlock (data, sizeInBytes, parameters.state.getType());
    if (! tree.isValid())
        return;

    zarvek::restoreHelpState (tree, followHelp, helpLanguage);

    // Also the A/B back to PROCESSED: a reloaded console never comes back dry.
    const auto savedGroup = takeConsoleGroup (tree);
    consoleSession.restoreBusConsole (savedGroup, takeModelLinkEnabled (tree));

    zarvek::zeroParameterInState (tree, ids::gainMatch);
    zarvek::bus::migrateParameterState (tree);
    parameters.replaceState (tree);

    // A measurement from before the load is abandoned, a pending result dropped.
    gainMatchResetRequested.exchange (true);
    applyPendingOutput.exchange (false);
    switchGainMatchOff.exchange (false);

    // Values the load left unchanged reach no parameter listener.
    sendToneToConsole();
}
} // namespace zarvek
