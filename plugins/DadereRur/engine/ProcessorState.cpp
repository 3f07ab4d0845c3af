/*
 * Writes the processor's state into the host's block and reads it back. Saving adds the instance
 * settings to a copy of the parameter tree; loading takes them out of the read tree one by one and
 * hands each to its owner. What is left is migrated and then replaces the live state. That
 * replacement redirects the live tree, which a listener turns into a reset request for the level
 * match.
 */
#include "DadereRurAudioProcessor.h"

#include "ParameterIds.h"
#include "PreStateProperties.h"
#include "StateMigration.h"
#include "plugins/shared/ParameterStateTree.h"
#include "plugins/shared/StateDocuments.h"

namespace
{
namespace state = zarvek::state;

constexpr int lastHelpLanguage = 3;

/** A tree of the live type with the loaded content: the host's block may spell
    the type in another case, which must not become the type of the live state. */
juce::ValueTree withType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    // Identifiers compare with case, so a tree whose type differs only in case is rebuilt under
    // the live type.
    if (tree.getType() == type)
        return tree;

    juce::ValueTree renamed (type);
    renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
    return renamed;
}

/** Removes a property and gives its value. */
juce::var takeProperty (juce::ValueTree& tree, const juce::Identifier& name)
{
    // The value is copied before the property goes. A missing property gives a void value, which
    // casts to false or 0.
    const auto value = tree[name];
    tree.removeProperty (name, nullptr);
    return value;
}
} // namespace

void DadereRurAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto saved = parameters.copyState();
    saved.setProperty (state::followHelp, followHelp.load(), nullptr);
    saved.setProperty (state::helpLanguage, helpLanguage.load(), nullptr);
    // The group travels as hex text, so all 64 bits survive the signed cast.
    if (const auto group = connection.currentGroup(); group != 0)
        saved.setProperty (state::consoleGroup, juce::String::toHexString (static_cast<juce::int64> (group)), nullptr);
    saved.setProperty (zarvek::pre::state::modelHold, connection.modelHold.load(), nullptr);
    zarvek::zeroParameterInState (saved, zarvek::pre::ids::levelMatch);

    if (const auto xml = saved.createXml())
        copyXmlToBinary (*xml, destData);
}

void DadereRurAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = zarvek::readStateBlock (data, sizeInBytes);
    // An unreadable block or a foreign tag returns before anything is changed.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    auto tree = withType (juce::ValueTree::fromXml (*xml), parameters.state.getType());

    followHelp.exchange (static_cast<bool> (takeProperty (tree, state::followHelp)));
    helpLanguage.exchange (juce::jlimit (0, lastHelpLanguage, static_cast<int> (takeProperty (tree, state::helpLanguage))));

    setConsoleGroup (static_cast<std::uint64_t> (takeProperty (tree, state::consoleGroup).toString().getHexValue64()));

    connection.setModelProtection (static_cast<bool> (takeProperty (tree, zarvek::pre::state::modelHold)));

    // Clearing and migrating come before the replacement, so the live parameters are set just
    // once, from finished values.
    zarvek::zeroParameterInState (tree, zarvek::pre::ids::levelMatch);
    zarvek::pre::migrateLowCutState (tree);
    zarvek::pre::migrateQualityState (tree);

    parameters.replaceState (tree);

    // Comes after the replacement, so that the index is the loaded one.
    connection.setModelIndex (getPreampIndex());
}

DadereRurAudioProcessor::LiveStateWatch::LiveStateWatch (juce::ValueTree& liveState, zarvek::pre::LevelMatchState& levelMatch)
    : state (liveState), match (levelMatch)
{
    state.addListener (this);
}

DadereRurAudioProcessor::LiveStateWatch::~LiveStateWatch()
{
    state.removeListener (this);
}

void DadereRurAudioProcessor::LiveStateWatch::valueTreeRedirected (juce::ValueTree&)
{
    match.requestReset();
}
