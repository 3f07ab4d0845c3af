#pragma once

#include "plugins/shared/UserPresetFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The user presets of ZARVEK PRE: one XML file of the parameter state per
    preset. Every operation answers an empty text on success or the sentence
    to show the user. */
class DadereRurPresetManager
{
public:
    static constexpr const char* productFolder = "ZARVEK PRE";
    static constexpr const char* extension = ".dadererur";

    /** Also copies presets over from the folders older versions used. */
    explicit DadereRurPresetManager (juce::AudioProcessorValueTreeState& parameterState);

    juce::File getPresetFolder (const juce::String& maker = zarvek::UserPresetFolder::currentMaker) const;
    juce::File getPresetFile (const juce::String& name) const;
    static juce::String sanitisePresetName (const juce::String& name);

    juce::StringArray getUserPresetNames() const;

    /** Loads a listed preset into the parameter state, migrated to the current layout. */
    juce::String loadPreset (const juce::String& name);

    /** Saves the current state; never overwrites a preset. finalName receives the name used. */
    juce::String savePreset (const juce::String& name, juce::String& finalName);

    juce::String deletePreset (const juce::String& name);

private:
    juce::AudioProcessorValueTreeState& parameters;
    zarvek::UserPresetFolder folder { productFolder, extension };
};
