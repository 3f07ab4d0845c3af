#pragma once

#include "platform/SystemInformation.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvek
{
/** The menu behind the product name in the header: name and version, plug-in
    format, the maker's web site and social page, legal notices, the PDF manual
    and a system-information text for support requests, in the help language.
    Message thread only. */
class KeldraProductMenu
{
public:
    enum ItemId
    {
        webSiteId = 1,
        socialPageId = 2,
        legalNoticesId = 3,
        manualId = 4,
        systemInfoId = 5,
        formatId = 100
    };

    static constexpr const char* productVersion = "1.0.0";

    /** Shows the menu beside the button, drawn inside the editor (parent); the
        chosen item runs only while the editor still exists. */
    static void show (juce::Component& parent, juce::Button& button, juce::AudioProcessor& processor, int language);

    static juce::PopupMenu buildMenu (juce::AudioProcessor& processor, int language);
    static void perform (int itemId, juce::AudioProcessor& processor, int language);

    /** Lines of "label: value", each ending in a line feed. */
    static juce::String systemInfoText (juce::AudioProcessor& processor);
    /** The same for a given machine and host description ("Unknown" when the
        framework does not know the host: the host program's name is used then). */
    static juce::String systemInfoText (juce::AudioProcessor& processor, const platform::SystemInformation& system,
                                        const juce::String& hostDescription);
    static juce::String wrapperTypeName (const juce::AudioProcessor& processor);

    /** The host's program name from its path: the file name without its extension. */
    static juce::String executableDisplayName (const juce::String& path);

    /** Where a manual may be installed, in search order. */
    static juce::StringArray manualFolders();
    /** The folder of the plug-in's library and its six parents, each with "Manuals". */
    static juce::StringArray manualFoldersBeside (const juce::File& pluginLibrary);
    /** The manual of the language, else the English one; empty when neither exists. */
    static juce::String findManual (int language, const juce::StringArray& folders);

    /** "Legal Notices.txt" in the user's own cache folder, never a shared one;
        an invalid file when the user has no home. */
    static juce::File legalNoticesFile();
    /** Writes the embedded notices to the file through a temporary file beside it. */
    static bool writeLegalNotices (const juce::File& target);

    static void showDocumentError (int language, bool manualMissing);
};
} // namespace zarvek
