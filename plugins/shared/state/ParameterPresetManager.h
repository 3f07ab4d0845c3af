#pragma once

#include "UserPresetFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek
{
/** The user presets of one plug-in: one XML file of its parameter state per
    preset. Both plug-ins use it with their own folder, extension, one-shot
    parameter, migration and sentences. Every operation answers an empty text
    on success or the sentence to show the user; a failure changes nothing. */
class ParameterPresetManager
{
public:
    /** The sentences a plug-in shows for each failure. */
    struct Messages
    {
        const char* loadMissing;
        const char* loadDamaged;
        const char* loadWrongType;
        const char* deleteMissing;
        const char* deleteFailed;
        const char* folderNotCreated;
        const char* invalidState;
        const char* notWritten;
        const char* notInstalled;
    };

    /** Brings a tree of an older parameter layout up to date, in place. */
    using Migration = void (*) (juce::ValueTree state);

    struct Product
    {
        const char* productFolder;
        const char* extension;
        const char* oneShotParameterId; ///< stored and loaded off
        Migration migrate;
        Messages messages;
    };

    /** Also copies presets over from the folders older versions used. */
    ParameterPresetManager (juce::AudioProcessorValueTreeState& parameterState, const Product& product);

    juce::File getPresetFolder (const juce::String& maker = UserPresetFolder::currentMaker) const;
    juce::File getPresetFile (const juce::String& name) const;
    static juce::String sanitisePresetName (const juce::String& name);

    juce::StringArray getUserPresetNames() const;

    /** Loads a listed preset into the parameter state, migrated to the current layout. */
    juce::String loadPreset (const juce::String& name);

    /** Saves the current state; never overwrites a preset. finalName receives the name used. */
    juce::String savePreset (const juce::String& name, juce::String& finalName);

    /** Deletes a listed preset; the state no longer names it as its preset then. */
    juce::String deletePreset (const juce::String& name);

    /** Whether the parameter state came from that factory preset, or that user preset. */
    bool isCurrentFactoryPreset (const juce::String& name) const;
    bool isCurrentUserPreset (const juce::String& name) const;

private:
    juce::String messageFor (UserPresetFolder::SaveResult result) const;

    juce::AudioProcessorValueTreeState& parameters;
    Product product;
    UserPresetFolder folder;
};
} // namespace zarvek
