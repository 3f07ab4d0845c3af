#include "VuzizaDorAudioProcessor.h"

#include "BusStateProperties.h"
#include "ParameterIds.h"
#include "console/InstanceIds.h"
#include "plugins/shared/HelpState.h"
#include "plugins/shared/HostStateBlock.h"
#include "plugins/shared/ParameterStateTree.h"

#include <optional>

namespace
{
namespace ids = zarvek::bus::ids;
namespace state = zarvek::bus::state;

const juce::Identifier valueProperty { "value" };

// What a state of an older layout gets for the parameters it lacks. States from
// before "aliveamount" played the PREs' alive at 100 %, not at today's default.
constexpr float highQuality = 2.0f;
constexpr float breatheOff = 0.0f;
constexpr float noPreDrive = 0.0f;
constexpr float fullAmount = 100.0f;

/** The saved console group: none when the property is missing or its text is no group id. */
std::optional<std::uint64_t> takeConsoleGroup (juce::ValueTree& tree)
{
    if (! tree.hasProperty (zarvek::state::consoleGroup))
        return std::nullopt;
    return zarvek::console::parseConsoleGroupText (zarvek::takeProperty (tree, zarvek::state::consoleGroup).toString().toStdString());
}

bool takeModelLinkEnabled (juce::ValueTree& tree)
{
    const bool saved = tree.hasProperty (state::modelLinkEnabled) ? static_cast<bool> (tree[state::modelLinkEnabled]) : true;
    tree.removeProperty (state::modelLinkEnabled, nullptr);
    return saved;
}
} // namespace

void VuzizaDorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto saved = parameters.copyState();
    zarvek::saveHelpState (saved, followHelp.load(), helpLanguage.load());
    saved.setProperty (zarvek::state::consoleGroup, juce::String (zarvek::console::consoleGroupText (connection.currentGroup())), nullptr);
    saved.setProperty (state::modelLinkEnabled, connection.modelLinkEnabled.load(), nullptr);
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
    migrateParameterState (tree);
    parameters.replaceState (tree);

    // A measurement from before the load is abandoned, a pending result dropped.
    gainMatchResetRequested.exchange (true);
    applyPendingOutput.exchange (false);
    switchGainMatchOff.exchange (false);

    // Values the load left unchanged reach no parameter listener.
    sendToneToConsole();
}

void VuzizaDorAudioProcessor::migrateParameterState (juce::ValueTree tree)
{
    zarvek::addParameterStateIfMissing (tree, ids::realtimeQuality, highQuality);
    zarvek::addParameterStateIfMissing (tree, ids::bounceQuality, highQuality);
    zarvek::addParameterStateIfMissing (tree, ids::breathe, breatheOff);
    zarvek::addParameterStateIfMissing (tree, ids::preDrive, noPreDrive);
    zarvek::addParameterStateIfMissing (tree, ids::preAliveAmount, fullAmount);
    zarvek::addParameterStateIfMissing (tree, ids::sweetAmount, fullAmount);

    // Last, so that it copies what "aliveamount" holds after the steps above.
    const auto preAlive = zarvek::findParameterState (tree, ids::preAliveAmount);
    const auto busAlive = preAlive.hasProperty (valueProperty) ? static_cast<float> (static_cast<double> (preAlive[valueProperty])) : fullAmount;
    zarvek::addParameterStateIfMissing (tree, ids::busAliveAmount, busAlive);
}
