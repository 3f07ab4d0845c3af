/*
 * Keeps integer preferences in an XML properties file that is opened on the first read or write.
 * Both paths go through open(), and without a file reads give the default and writes give false. A
 * write locks, reloads, changes one key, saves and unlocks, in that order.
 */
#include "ui/options/EditorSettings.h"

#include "platform/InterProcessMutex.h"
#include "platform/UserFolders.h"

namespace zarvek
{
namespace
{
    constexpr int deferredSaveMs = 3000;
    // Writers hold the lock for one small read and write; past this a writer goes ahead unlocked.
    constexpr std::chrono::milliseconds lockPatience { 500 };
    constexpr const char* lockName = "ZarvekEditorSettings";

    juce::PropertiesFile::Options storageOptions (const juce::String& applicationName)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = applicationName;
        options.filenameSuffix = EditorSettings::fileSuffix;
        options.folderName = EditorSettings::folderName;
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = deferredSaveMs;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }
} // namespace

EditorSettings::EditorSettings (juce::String name) : applicationName (std::move (name)) {}

EditorSettings::~EditorSettings() = default;

juce::File EditorSettings::fileFor (const juce::String& name)
{
    const auto folder = platform::userApplicationDataFolder();
    if (folder.empty())
        return {};
    return juce::File (juce::String (folder)).getChildFile (folderName).getChildFile (name + "." + fileSuffix);
}

juce::PropertiesFile* EditorSettings::open()
{
    if (! opened)
    {
        // Set before the attempt, so a missing folder is looked up once and later calls return
        // null without trying again.
        opened = true;
        if (const auto location = fileFor (applicationName); location != juce::File())
            file = std::make_unique<juce::PropertiesFile> (location, storageOptions (applicationName));
    }
    return file.get();
}

int EditorSettings::getInt (const juce::String& key, int defaultValue)
{
    auto* properties = open();
    // Reads the copy in memory: a value another editor stored since shows only after this object's
    // next setInt has reloaded the file.
    return properties != nullptr ? properties->getIntValue (key, defaultValue) : defaultValue;
}

bool EditorSettings::setInt (const juce::String& key, int value)
{
    auto* properties = open();
    if (properties == nullptr)
        return false;

    platform::InterProcessMutex lock (lockName);
    const bool locked = lock.isOpen() && lock.lockFor (lockPatience);

    // What other editors stored since this one opened the file stays: only this key changes.
    properties->reload();
    properties->setValue (key, value);
    // Saving now, not after the 3000 ms delay, keeps the write inside the lock.
    const bool saved = properties->saveIfNeeded();

    // After a timeout the lock still belongs to another holder, so it is released only when it was
    // taken here.
    if (locked)
        lock.unlock();
    return saved;
}
} // namespace zarvek
