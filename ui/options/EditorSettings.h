#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace zarvek
{
/** An editor's stored preferences (colour set, window size): one small XML
    properties file per plug-in, "<application>.settings" in "VIZEDIVAVAZ"
    under the user's application-data folder.

    Several editors may hold the same file, in one process or in several: each
    write therefore re-reads the file under a lock shared by the user's
    processes and changes only its own key, so no editor overwrites a key that
    another one wrote after it opened the file. Message thread only. */
class EditorSettings
{
public:
    static constexpr const char* folderName = "VIZEDIVAVAZ";
    static constexpr const char* fileSuffix = "settings";
    static constexpr const char* colourSetKey = "colourSet";
    static constexpr const char* interfaceSizeKey = "interfaceSize";

    /** applicationName is the product's: "ZARVEK PRE" or "ZARVEK BUS". Nothing is opened yet. */
    explicit EditorSettings (juce::String applicationName);
    ~EditorSettings();

    /** The file of a product; an invalid file when the user has no application-data folder. */
    static juce::File fileFor (const juce::String& applicationName);

    /** The stored value, or the default when the key or the file is missing or the file cannot be opened. */
    int getInt (const juce::String& key, int defaultValue);

    /** Stores one value and saves at once; false when the file cannot be opened or written. */
    bool setInt (const juce::String& key, int value);

private:
    juce::PropertiesFile* open();

    const juce::String applicationName;
    std::unique_ptr<juce::PropertiesFile> file;
    bool opened = false;
};
} // namespace zarvek
