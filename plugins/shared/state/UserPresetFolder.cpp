#include "UserPresetFolder.h"

#include "StateDocuments.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"

#include <filesystem>
#include <string_view>

namespace zarvek
{
namespace
{
    constexpr const char* presetsFolderName = "Presets";
    constexpr const char* fallbackName = "User Preset";
    constexpr const char* legacyMakers[] = { "Viririvarar", "Vizedi Vavaz" };

    // Characters that Windows forbids in file names; kept out on every system so
    // preset files travel between machines unchanged.
    constexpr std::u32string_view forbiddenCharacters = U"<>:\"/\\|?*";
    constexpr juce::juce_wchar replacement = '-';

    /** C0 and C1 control characters and DEL. */
    bool isControlCharacter (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

    bool isForbidden (juce::juce_wchar c)
    {
        return isControlCharacter (c) || forbiddenCharacters.find (static_cast<char32_t> (c)) != std::u32string_view::npos;
    }

    /** The longest run of whole characters from the start that takes at most that many
        bytes of UTF-8. */
    juce::String cutToBytes (const juce::String& text, int maximumBytes)
    {
        juce::String cut;
        int bytes = 0;
        for (const auto c : text)
        {
            bytes += static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (c));
            if (bytes > maximumBytes)
                break;
            cut += c;
        }
        return cut;
    }

    int utf8Bytes (const juce::String& text) { return static_cast<int> (text.getNumBytesAsUTF8()); }

    bool isValid (const juce::File& file) { return file != juce::File(); }

    /** Makes the folder and its parents. Unlike the framework's call, another
        instance making the same folders at the same moment is no failure. */
    bool makeFolder (const juce::File& folder)
    {
        if (! isValid (folder))
            return false;

        const std::filesystem::path path (folder.getFullPathName().toStdString());
        std::error_code error;
        std::filesystem::create_directories (path, error);
        return std::filesystem::is_directory (path, error);
    }

    /** Writes the file's whole content (write fills the stream) and makes sure it reached the disk. */
    template <typename Write>
    bool writeWhole (const juce::File& file, Write&& write)
    {
        juce::FileOutputStream out (file);
        if (out.failedToOpen() || out.truncate().failed())
            return false;

        const bool written = write (out);
        out.flush();
        return written && out.getStatus().wasOk();
    }

    /** The text with CR LF line ends. */
    bool writeText (const juce::File& file, const juce::String& text)
    {
        return writeWhole (file, [&text] (juce::OutputStream& out) { return out.writeText (text, false, false, "\r\n"); });
    }

    bool writeBytes (const juce::File& file, const std::string& bytes)
    {
        return writeWhole (file, [&bytes] (juce::OutputStream& out) { return out.write (bytes.data(), bytes.size()); });
    }

    platform::InstallResult install (const juce::File& temporary, const juce::File& target)
    {
        return platform::installWithoutReplacing (temporary.getFullPathName().toStdString(),
                                                  target.getFullPathName().toStdString());
    }
} // namespace

juce::File UserPresetFolder::findApplicationDataFolder()
{
    const auto path = platform::userApplicationDataFolder();
    return path.empty() ? juce::File() : juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str())));
}

UserPresetFolder::UserPresetFolder (juce::String productFolderNameToUse, juce::String fileExtension,
                                    juce::File applicationDataFolder)
    : productFolderName (std::move (productFolderNameToUse)),
      extension (std::move (fileExtension)),
      applicationData (std::move (applicationDataFolder))
{
}

juce::File UserPresetFolder::getProductFolder (const juce::String& maker) const
{
    // Without the user's folder nothing is placed anywhere: an empty base would
    // put the presets into the host's working folder.
    return isValid (applicationData) ? applicationData.getChildFile (maker).getChildFile (productFolderName) : juce::File();
}

juce::File UserPresetFolder::getPresetFolder (const juce::String& maker) const
{
    const auto product = getProductFolder (maker);
    return isValid (product) ? product.getChildFile (presetsFolderName) : juce::File();
}

juce::String UserPresetFolder::sanitisePresetName (const juce::String& name, int maximumBytes)
{
    juce::String replaced;
    for (const auto c : name.trim().substring (0, maximumNameLength))
        replaced += isForbidden (c) ? replacement : c;
    auto cleaned = cutToBytes (replaced, maximumBytes);

    while (cleaned.endsWithChar ('.') || cleaned.endsWithChar (' '))
        cleaned = cleaned.dropLastCharacters (1);

    // A leading dot would hide the file here.
    while (cleaned.startsWithChar ('.') || cleaned.startsWithChar (' '))
        cleaned = cleaned.substring (1);

    return cleaned.isEmpty() ? juce::String (fallbackName) : cleaned;
}

int UserPresetFolder::maximumNameBytes() const
{
    const auto folder = getPresetFolder();
    const int fileNameBytes = platform::maximumFileNameBytes (folder.getFullPathName().toStdString());
    return fileNameBytes - utf8Bytes (extension) - temporaryNameExtraBytes;
}

juce::File UserPresetFolder::getPresetFile (const juce::String& name) const
{
    const auto folder = getPresetFolder();
    return isValid (folder) ? folder.getChildFile (sanitisePresetName (name, maximumNameBytes()) + extension) : juce::File();
}

juce::File UserPresetFolder::getListedPresetFile (const juce::String& listedName) const
{
    const auto folder = getPresetFolder();
    return isValid (folder) && isPlainFileName (listedName) ? folder.getChildFile (listedName + extension) : juce::File();
}

juce::StringArray UserPresetFolder::getUserPresetNames() const
{
    juce::StringArray names;
    const auto folder = getPresetFolder();
    if (! isValid (folder) || ! folder.isDirectory())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*" + extension))
        if (const auto name = file.getFileNameWithoutExtension(); isPlainFileName (name))
            names.add (name);

    names.sort (true);
    return names;
}

void UserPresetFolder::migrateLegacyPresets() const
{
    for (const auto* maker : legacyMakers)
        copyLegacyPresets (getPresetFolder (maker), getPresetFolder());
}

void UserPresetFolder::copyLegacyPresets (const juce::File& legacyFolder, const juce::File& presetFolder) const
{
    if (! isValid (legacyFolder) || ! legacyFolder.isDirectory())
        return;
    if (! makeFolder (presetFolder))
        return;

    for (const auto& legacy : legacyFolder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*" + extension))
    {
        const auto target = presetFolder.getChildFile (legacy.getFileName());
        if (target.exists())
            continue;

        // Only what a preset load could read is copied, and it is read whole before
        // anything is written: a pipe, a device or an oversized file leaves nothing behind.
        std::string bytes;
        if (readPresetFile (legacy, bytes) != platform::FileReadResult::read)
            continue;

        // Written beside the target first, so a half-copied file never shows as a preset;
        // the temporary file goes with this scope whatever happens.
        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        if (writeBytes (temporary.getFile(), bytes))
            install (temporary.getFile(), target);
    }
}

UserPresetFolder::SaveResult UserPresetFolder::save (const juce::String& name, const PresetText& textFor,
                                                     juce::String& finalName) const
{
    const auto folder = getPresetFolder();
    if (! makeFolder (folder))
        return SaveResult::folderNotCreated;

    const int maximumBytes = maximumNameBytes();
    const auto cleanName = sanitisePresetName (name, maximumBytes);
    for (int number = 1;; ++number)
    {
        finalName = number == 1 ? cleanName : numberedName (cleanName, number, maximumBytes);
        const auto target = folder.getChildFile (finalName + extension);
        if (target.exists())
            continue;

        const auto text = textFor (finalName);
        if (text.isEmpty())
            return SaveResult::invalidState;

        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        if (! writeText (temporary.getFile(), text))
            return SaveResult::notWritten;

        switch (install (temporary.getFile(), target))
        {
            case platform::InstallResult::installed: return SaveResult::saved;
            case platform::InstallResult::targetExists: continue; // another save took the name meanwhile
            case platform::InstallResult::failed: return SaveResult::notInstalled;
        }
    }
}

bool UserPresetFolder::isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('.') || name.containsChar ('/'))
        return false;

    for (const auto c : name)
        if (isControlCharacter (c))
            return false;

    return true;
}

juce::String UserPresetFolder::numberedName (const juce::String& cleanName, int number, int maximumBytes)
{
    const auto suffix = " " + juce::String (number);
    return cutToBytes (cleanName.substring (0, maximumNameLength - suffix.length()), maximumBytes - utf8Bytes (suffix)) + suffix;
}
} // namespace zarvek
