/*
 * Moves the live parameter state to and from preset files, leaving names, folders and safe writing
 * to UserPresetFolder. Loading prepares a separate tree and swaps it in as the last step; saving
 * works on a copy and marks the live state only once the file is in place. The preset identity
 * kept in the state is what the two isCurrent queries compare, so load, save and delete all keep
 * it up to date.
 */
#include "ParameterPresetManager.h"

#include "ParameterStateTree.h"
#include "StateDocuments.h"
#include "StateProperties.h"

namespace zarvek
{
ParameterPresetManager::ParameterPresetManager (juce::AudioProcessorValueTreeState& parameterState, const Product& productToUse)
    : parameters (parameterState),
      product (productToUse),
      folder (product.productFolder, product.extension)
{
    folder.migrateLegacyPresets();
}

juce::File ParameterPresetManager::getPresetFolder (const juce::String& maker) const
{
    return folder.getPresetFolder (maker);
}

juce::File ParameterPresetManager::getPresetFile (const juce::String& name) const
{
    return folder.getPresetFile (name);
}

juce::String ParameterPresetManager::sanitisePresetName (const juce::String& name)
{
    return UserPresetFolder::sanitisePresetName (name);
}

juce::StringArray ParameterPresetManager::getUserPresetNames() const
{
    return folder.getUserPresetNames();
}

juce::String ParameterPresetManager::loadPreset (const juce::String& name)
{
    // The listed name is used as it stands, not sanitised, so a file whose name this class would
    // not have produced can still be loaded.
    const auto file = folder.getListedPresetFile (name);
    if (! isPresetFile (file))
        return product.messages.loadMissing;

    const auto xml = readPresetDocument (file);
    if (xml == nullptr)
        return product.messages.loadDamaged;

    auto tree = juce::ValueTree::fromXml (*xml);
    // The type must match exactly, case included, unlike a host block, whose root tag may differ
    // in case.
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return product.messages.loadWrongType;

    dropNonFiniteParameterValues (tree);
    zeroParameterInState (tree, product.oneShotParameterId);
    product.migrate (tree);
    // The identity is the name of the file loaded, replacing whatever the document itself says, so
    // a file renamed on disk is still recognised as current.
    setPresetIdentity (tree, state::userKind, name);

    parameters.replaceState (tree);
    return {};
}

juce::String ParameterPresetManager::savePreset (const juce::String& name, juce::String& finalName)
{
    auto copy = parameters.copyState();
    // The folder calls this for each free name it tries, because the name is also stored inside
    // the file: if "Lead" is taken, the text for "Lead 2" must say "Lead 2". Zeroing the one-shot
    // parameter touches only the copy, not the live one.
    const auto textFor = [this, &copy] (const juce::String& candidate)
    {
        setPresetIdentity (copy, state::userKind, candidate);
        zeroParameterInState (copy, product.oneShotParameterId);
        const auto xml = copy.createXml();
        return xml != nullptr ? xml->toString() : juce::String();
    };

    juce::String triedName;
    const auto result = folder.save (name, textFor, triedName);
    if (result == UserPresetFolder::SaveResult::folderNotCreated)
        return product.messages.folderNotCreated;

    // From here a name was settled on, so the caller receives it even when writing or installing
    // failed; without a folder, finalName is left alone.
    finalName = triedName;
    if (result != UserPresetFolder::SaveResult::saved)
        return messageFor (result);

    setPresetIdentity (parameters.state, state::userKind, finalName);
    // The identity is no parameter, so the host is told separately that the state it would save
    // has changed.
    parameters.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
    return {};
}

juce::String ParameterPresetManager::deletePreset (const juce::String& name)
{
    const auto file = folder.getListedPresetFile (name);
    if (! file.existsAsFile())
        return product.messages.deleteMissing;

    if (! file.deleteFile())
        return product.messages.deleteFailed;

    // Nothing may stay ticked for a preset that is gone.
    if (isCurrentUserPreset (name))
        setPresetIdentity (parameters.state, {}, {});
    return {};
}

bool ParameterPresetManager::isCurrentFactoryPreset (const juce::String& name) const
{
    return hasPresetIdentity (parameters.state, state::factoryKind, name);
}

bool ParameterPresetManager::isCurrentUserPreset (const juce::String& name) const
{
    return hasPresetIdentity (parameters.state, state::userKind, name);
}

juce::String ParameterPresetManager::messageFor (UserPresetFolder::SaveResult result) const
{
    using SaveResult = UserPresetFolder::SaveResult;
    switch (result)
    {
        case SaveResult::saved: return {};
        case SaveResult::folderNotCreated: return product.messages.folderNotCreated;
        case SaveResult::invalidState: return product.messages.invalidState;
        case SaveResult::notWritten: return product.messages.notWritten;
        case SaveResult::notInstalled: return product.messages.notInstalled;
    }
    // Reached only by a value outside the enumerators above.
    return product.messages.notWritten;
}
} // namespace zarvek
