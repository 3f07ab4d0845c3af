/*
 * Loads, saves and deletes user presets stored as XML of the parameter state, with the preset
 * folder object handling names and files. Operations report by string: empty means success,
 * anything else is the message for the user. Loading checks and adapts a separate tree before it
 * replaces the live state, so a failed load changes no parameter. Saving works on a copy and marks
 * the live state only once the file is saved.
 */
#include "DadereRurPresetManager.h"

#include "ParameterIds.h"
#include "PreStateProperties.h"
#include "StateMigration.h"
#include "plugins/shared/ParameterStateTree.h"
#include "plugins/shared/StateDocuments.h"

namespace
{
constexpr const char* presetMissing = "The selected preset no longer exists.";
constexpr const char* presetDamaged = "The selected preset is damaged.";
constexpr const char* notAPrePreset = "The selected file is not a ZARVEK PRE preset.";
constexpr const char* notDeleted = "The selected preset could not be deleted.";
constexpr const char* folderNotCreated = "The user preset folder could not be created.";
constexpr const char* invalidState = "The current plug-in state is invalid.";
constexpr const char* notWritten = "The preset could not be written.";
constexpr const char* notInstalled = "The preset could not be installed.";

juce::String messageFor (zarvek::UserPresetFolder::SaveResult result)
{
    using SaveResult = zarvek::UserPresetFolder::SaveResult;
    switch (result)
    {
        case SaveResult::saved: return {};
        case SaveResult::folderNotCreated: return folderNotCreated;
        case SaveResult::invalidState: return invalidState;
        case SaveResult::notWritten: return notWritten;
        case SaveResult::notInstalled: return notInstalled;
    }
    // Reached only by a value outside the listed results. Without a default case, compilers can
    // warn when a new result is not handled above.
    return notWritten;
}
} // namespace

DadereRurPresetManager::DadereRurPresetManager (juce::AudioProcessorValueTreeState& parameterState)
    : parameters (parameterState)
{
    // Done on construction, so it precedes any listing or loading through this manager.
    folder.migrateLegacyPresets();
}

juce::File DadereRurPresetManager::getPresetFolder (const juce::String& maker) const
{
    return folder.getPresetFolder (maker);
}

juce::File DadereRurPresetManager::getPresetFile (const juce::String& name) const
{
    return folder.getPresetFile (name);
}

juce::String DadereRurPresetManager::sanitisePresetName (const juce::String& name)
{
    return zarvek::UserPresetFolder::sanitisePresetName (name);
}

juce::StringArray DadereRurPresetManager::getUserPresetNames() const
{
    return folder.getUserPresetNames();
}

juce::String DadereRurPresetManager::loadPreset (const juce::String& name)
{
    const auto file = folder.getListedPresetFile (name);
    // The file may have been removed since the name was listed, so its existence is checked at the
    // time of use.
    if (! file.existsAsFile())
        return presetMissing;

    const auto xml = zarvek::readPresetDocument (file);
    if (xml == nullptr)
        return presetDamaged;

    auto tree = juce::ValueTree::fromXml (*xml);
    // Well-formed XML of another kind also parses into a valid tree; the root type tells whether
    // it belongs to this parameter state.
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return notAPrePreset;

    // Saving zeroes this parameter too. Doing it here as well covers files that still carry a
    // value.
    zarvek::zeroParameterInState (tree, zarvek::pre::ids::levelMatch);
    zarvek::pre::migrateLowCutState (tree);
    zarvek::pre::migrateQualityState (tree);
    // The identity comes from the name asked for, replacing whatever the file held, so a renamed
    // file shows its current name.
    zarvek::setPresetIdentity (tree, zarvek::state::userKind, name);

    parameters.replaceState (tree);
    return {};
}

juce::String DadereRurPresetManager::savePreset (const juce::String& name, juce::String& finalName)
{
    auto copy = parameters.copyState();
    // The name is part of the document, so the text is built anew for each candidate. Calls
    // overwrite the identity in the same copy, which is captured by reference and has to outlive
    // them. An empty string stands for a state that gave no XML.
    const auto textFor = [&copy] (const juce::String& candidate)
    {
        zarvek::setPresetIdentity (copy, zarvek::state::userKind, candidate);
        zarvek::zeroParameterInState (copy, zarvek::pre::ids::levelMatch);
        const auto xml = copy.createXml();
        return xml != nullptr ? xml->toString() : juce::String();
    };

    juce::String triedName;
    const auto result = folder.save (name, textFor, triedName);
    // finalName is left as it was in this case; after the other failures it holds the name that
    // was tried.
    if (result == zarvek::UserPresetFolder::SaveResult::folderNotCreated)
        return folderNotCreated;

    finalName = triedName;
    if (result != zarvek::UserPresetFolder::SaveResult::saved)
        return messageFor (result);

    // Only the identity is written to the live state; the zeroed level match stays confined to the
    // copy, so saving does not alter the sound.
    zarvek::setPresetIdentity (parameters.state, zarvek::state::userKind, finalName);
    // No parameter moved, so the host is told explicitly that the state it would store has
    // changed.
    parameters.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
    return {};
}

juce::String DadereRurPresetManager::deletePreset (const juce::String& name)
{
    const auto file = folder.getListedPresetFile (name);
    if (! file.existsAsFile())
        return presetMissing;

    // Only the file goes; the live state keeps its values and preset identity even if this preset
    // was loaded.
    return file.deleteFile() ? juce::String() : juce::String (notDeleted);
}
