#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zarvek
{
/** The user's preset files of one plug-in: one file per preset, named after the
    preset, in application data / maker / product / "Presets". Shared by both
    plug-ins, which differ in product folder and file extension. */
class UserPresetFolder
{
public:
    static constexpr int maximumNameLength = 64;
    static constexpr const char* currentMaker = "VIZEDI VAVAZ";

    /** The user's application-data folder; invalid when the user has none. */
    static juce::File findApplicationDataFolder();

    UserPresetFolder (juce::String productFolderName, juce::String fileExtension,
                      juce::File applicationDataFolder = findApplicationDataFolder());

    /** application data / maker / product. An invalid (empty) file when the
        user has no application-data folder: nothing may then be read or written. */
    juce::File getProductFolder (const juce::String& maker) const;
    juce::File getPresetFolder (const juce::String& maker = currentMaker) const;

    /** What a temporary file beside a preset adds to its name: a dot in front, "_temp"
        and eight hexadecimal digits, and a number should that name be taken. */
    static constexpr int temporaryNameExtraBytes = 1 + 5 + 8 + 4;
    /** A budget for a name in bytes that every common file system holds (255 bytes) with
        an extension of up to 16 bytes and a temporary file beside it. */
    static constexpr int usualNameBytes = 255 - 16 - temporaryNameExtraBytes;

    /** A name fit to be a file name: trimmed, at most 64 characters and maximumBytes
        bytes of UTF-8 (cut between characters), no characters that paths or shells treat
        specially (compared as whole characters), not hidden. */
    static juce::String sanitisePresetName (const juce::String& name, int maximumBytes = usualNameBytes);

    /** The longest preset name in bytes that this folder's file system can hold, with the
        extension and a temporary file beside it. */
    int maximumNameBytes() const;

    /** The file a preset of that name is saved to (its cleaned name). */
    juce::File getPresetFile (const juce::String& name) const;

    /** The file of a name as listed: exactly that name, so a listed name that
        cleans to another name never reaches that other file. Invalid for a
        name that is no plain, visible file name. */
    juce::File getListedPresetFile (const juce::String& listedName) const;

    /** The presets in the folder, sorted without regard to case. */
    juce::StringArray getUserPresetNames() const;

    /** Copies presets from the folders of older versions without overwriting any: only
        regular files no larger than a preset document may be. */
    void migrateLegacyPresets() const;
    void copyLegacyPresets (const juce::File& legacyFolder, const juce::File& presetFolder) const;

    enum class SaveResult
    {
        saved,
        folderNotCreated,
        invalidState,
        notWritten,
        notInstalled
    };

    /** Text of the file for a final name; empty when there is nothing to save. */
    using PresetText = std::function<juce::String (const juce::String& finalName)>;

    /** Saves under the cleaned name or, when that is taken, the first free
        "name 2", "name 3", ...; never overwrites a file, also when another
        instance saves the same name at the same moment. finalName receives
        the name tried last. */
    SaveResult save (const juce::String& name, const PresetText& textFor, juce::String& finalName) const;

private:
    static bool isPlainFileName (const juce::String& name);
    static juce::String numberedName (const juce::String& cleanName, int number, int maximumBytes);

    juce::String productFolderName;
    juce::String extension;
    juce::File applicationData;
};
} // namespace zarvek
