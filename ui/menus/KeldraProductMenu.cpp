/*
 * Offers product information and documents in a popup and carries out the chosen entry.
 * buildMenu() and perform() are tied together by ItemId, and show() joins them once the
 * asynchronous menu answers. The manual is searched for in a list of possible folders, while the
 * legal notices are written out from embedded data each time before they are opened. The support
 * text is put together from the processor, the machine and the host program and goes to the
 * clipboard. Labels and messages follow the help language, whose index must be clamped before it
 * picks a manual name.
 */
#include "ui/menus/KeldraProductMenu.h"

#include "platform/DocumentOpener.h"
#include "platform/FileVersion.h"
#include "platform/SystemInformation.h"
#include "platform/UserFolders.h"
#include "ui/help/HelpTexts.h"
#include "ui/KeyboardFocusGuard.h"
#include "ui/WarningBox.h"

#include <ZarvekKitData.h>

#include <array>
#include <sstream>

namespace zarvek
{
namespace
{
    using Texts = help::Translations;

    // Ends in a blank because the format's name is appended directly.
    const Texts formatLabel { "Format: ", "Format: ", "Format : ", "Formato: " };
    const Texts legalNoticesLabel { "Legal Notices", "Rechtliche Hinweise", "Mentions légales", "Avisos legales" };
    const Texts manualLabel { "Open Manual (PDF)", "Handbuch öffnen (PDF)", "Ouvrir le manuel (PDF)", "Abrir manual (PDF)" };
    const Texts systemInfoLabel { "Copy System Info", "Systeminfo kopieren", "Copier les infos système",
                                  "Copiar información del sistema" };
    const Texts documentationTitle { "Documentation", "Dokumentation", "Documentation", "Documentación" };
    const Texts manualMissingMessage {
        "The PDF manual is not installed. Reinstall the KELDRA documentation with the installer.",
        "Das PDF-Handbuch ist nicht installiert. Installiere die KELDRA-Dokumentation mit dem Installer erneut.",
        "Le manuel PDF n’est pas installé. Réinstallez la documentation KELDRA avec l’installateur.",
        "El manual PDF no está instalado. Reinstala la documentación KELDRA con el instalador.",
    };
    // Also shown when the legal notices could not be written, not just when opening fails.
    const Texts openFailedMessage {
        "The document could not be opened with the system application.",
        "Das Dokument konnte mit der Systemanwendung nicht geöffnet werden.",
        "Le document n’a pas pu être ouvert avec l’application système.",
        "No se pudo abrir el documento con la aplicación del sistema.",
    };
    // Language codes in manual file names, in the order of help::Language, which indexes them.
    constexpr std::array<const char*, 4> languageCodes { "EN", "DE", "FR", "ES" };

    constexpr const char* webAddress = "https://www.vizedivavaz.com";
    constexpr const char* webLabel = "www.vizedivavaz.com";
    constexpr const char* socialAddress = "https://www.instagram.com/vizedivavaz";
    constexpr const char* socialLabel = "Instagram @vizedivavaz";

    // Relative path used below the user data, shared data and cache folders. Its version is a
    // literal separate from productVersion and the one in manualName(), so a version change has to
    // touch all three.
    constexpr const char* makerFolder = "VizediVavaz/KELDRA/1.0.0";
    constexpr const char* programsSubfolder = "VIZEDI VAVAZ/ZARVEK KELDRA";
    constexpr const char* legalNoticesName = "Legal Notices.txt";
    constexpr int menuMinimumWidth = 290;
    // Counted without the library's own folder, so the search covers seven levels.
    constexpr int foldersAbovePlugin = 6;

    // The language must already be within 0..3, since it indexes the codes unchecked; 1 gives the
    // name with DE.
    juce::String manualName (int language)
    {
        return juce::String ("KELDRA-Manual-") + languageCodes[(std::size_t) language] + "-v1.0.0.pdf";
    }

    // Keeps the first position of a repeated path, so the search order stays as added.
    void addFolder (juce::StringArray& folders, const juce::File& folder)
    {
        folders.addIfNotAlreadyThere (folder.getFullPathName());
    }

    // False both for a missing file and for a failed start of the application; a missing file
    // never reaches the system call.
    bool openDocument (const juce::File& file)
    {
        return file.existsAsFile() && platform::openWithDefaultApplication (file.getFullPathName().toStdString());
    }
} // namespace

void KeldraProductMenu::show (juce::Component& parent, juce::Button& button, juce::AudioProcessor& processor, int language)
{
    auto menu = buildMenu (processor, language);
    menu.setLookAndFeel (&button.getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&button)
                             .withParentComponent (&parent)
                             .withMinimumWidth (menuMinimumWidth);

    // The host deletes the editor before the processor: while the editor lives, so does the processor.
    KeldraTextInput::holdKeyboardForPopup (parent);
    // The language is copied when the menu opens, so a later error box speaks the same language as
    // the labels did.
    menu.showMenuAsync (options, [editor = juce::Component::SafePointer<juce::Component> (&parent), &processor, language] (int id)
    {
        if (id != 0 && editor != nullptr)
            perform (id, processor, language);
    });
}

juce::PopupMenu KeldraProductMenu::buildMenu (juce::AudioProcessor& processor, int language)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.getName() + "  v" + productVersion);
    // Disabled, so it is an information line that cannot be picked; perform() therefore needs no
    // case for it.
    menu.addItem (formatId, help::inLanguage (formatLabel, language) + wrapperTypeName (processor), false);
    menu.addSeparator();
    menu.addItem (webSiteId, webLabel);
    menu.addItem (socialPageId, socialLabel);
    menu.addItem (legalNoticesId, help::inLanguage (legalNoticesLabel, language));
    menu.addItem (manualId, help::inLanguage (manualLabel, language));
    menu.addSeparator();
    menu.addItem (systemInfoId, help::inLanguage (systemInfoLabel, language));
    return menu;
}

// Ids without a case do nothing. Document failures are reported in a box, and the two kinds of
// manual failure get different messages.
void KeldraProductMenu::perform (int itemId, juce::AudioProcessor& processor, int language)
{
    switch (itemId)
    {
        // Browser failures are not reported.
        case webSiteId:
            platform::openWithDefaultApplication (webAddress);
            break;

        case socialPageId:
            platform::openWithDefaultApplication (socialAddress);
            break;

        case legalNoticesId:
        {
            const auto file = legalNoticesFile();
            // The order matters: the file is refreshed first and opened only if that succeeded.
            // Without a cache folder the invalid file makes the writing fail, which leads to the
            // same message.
            if (! (writeLegalNotices (file) && openDocument (file)))
                showDocumentError (language, false);
            break;
        }

        case manualId:
        {
            const auto path = findManual (language, manualFolders());
            // An empty path means that no folder held a manual, so the message asks for a
            // reinstallation. A manual that was found but does not open gets the other message.
            if (path.isEmpty() || juce::File (path).isDirectory())
                showDocumentError (language, true);
            else if (! openDocument (juce::File (path)))
                showDocumentError (language, false);
            break;
        }

        case systemInfoId:
            juce::SystemClipboard::copyTextToClipboard (systemInfoText (processor));
            break;

        default:
            break;
    }
}

// Supplies the values of the running machine and host; the overload does the formatting.
juce::String KeldraProductMenu::systemInfoText (juce::AudioProcessor& processor)
{
    return systemInfoText (processor, platform::readSystemInformation(), juce::PluginHostType().getHostDescription());
}

// The host's path and file version still come from the running process, even when the system and
// the host description are passed in.
juce::String KeldraProductMenu::systemInfoText (juce::AudioProcessor& processor, const platform::SystemInformation& system,
                                                const juce::String& hostDescription)
{
    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    auto hostName = hostDescription;
    if (hostName == "Unknown")
        hostName = executableDisplayName (hostPath);
    const juce::String version (platform::fileVersionText (hostPath.toStdString()));
    // Both forms begin with a blank, because the text is joined directly to the host's name.
    const juce::String hostVersion = version.isEmpty() ? juce::String (" (version unavailable)") : " " + version;

    constexpr std::uint64_t bytesPerMegabyte = 1048576;
    std::ostringstream sampleRate; // the stream's default notation: 48000, 44100, 88200
    // A juce::String made from the double would read 44100.0; the stream drops the trailing zero
    // and writes 44100.
    sampleRate << processor.getSampleRate();

   #if defined (__x86_64__)
    // Decided when compiling, so it names the architecture the plug-in was built for, not one
    // asked of the machine.
    const juce::String architecture = "x64";
   #elif defined (__aarch64__)
    const juce::String architecture = "arm64";
   #else
    const juce::String architecture = "unknown";
   #endif

    juce::String info;
    const auto line = [&info] (const juce::String& content) { info << content << "\n"; };
    line ("VizediVavaz support information");
    line ("Plugin: " + processor.getName());
    line (juce::String ("Version: ") + productVersion);
    line ("Format: " + wrapperTypeName (processor));
    line ("Host: " + hostName + hostVersion);
    line ("OS: " + juce::String (system.operatingSystem));
    line ("Architecture: " + architecture);
    // Trimmed because processor brand strings can be padded with blanks.
    line ("CPU: " + juce::String (system.cpuBrand).trim());
    line ("CPU cores (physical/logical): " + juce::String (system.physicalCores) + "/" + juce::String (system.logicalProcessors));
    // The division drops the fraction and one is added: 17100000000 bytes give 16307 + 1 = 16308
    // MB.
    line ("RAM: " + juce::String ((juce::uint64) (system.totalMemoryBytes / bytesPerMegabyte + 1)) + " MB");
    line ("Sample rate: " + juce::String (sampleRate.str()) + " Hz");
    line ("Block size: " + juce::String (processor.getBlockSize()) + " samples");
    line ("Channels (input/output): " + juce::String (processor.getTotalNumInputChannels()) + "/"
          + juce::String (processor.getTotalNumOutputChannels()));
    return info;
}

// The wrapper type tells which plug-in format loaded the processor. A type not listed gives an
// empty text, which leaves the format line without a value.
juce::String KeldraProductMenu::wrapperTypeName (const juce::AudioProcessor& processor)
{
    switch (processor.wrapperType)
    {
        case juce::AudioProcessor::wrapperType_Undefined: return "Development host";
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        case juce::AudioProcessor::wrapperType_Unity: return "Unity";
        case juce::AudioProcessor::wrapperType_LV2: return "LV2";
        default: return {};
    }
}

// Only the last extension goes: "Host.v2.bin" becomes "Host.v2". A path without a separator is
// taken as the name itself, and a name without a dot stays whole.
juce::String KeldraProductMenu::executableDisplayName (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}

// The order decides which copy wins: the user's folder, the shared one, the programs folder, then
// those around the plug-in. A platform folder reported as empty is skipped, and none is checked
// for existence here.
juce::StringArray KeldraProductMenu::manualFolders()
{
    juce::StringArray folders;
    if (const auto userData = platform::userApplicationDataFolder(); ! userData.empty())
        addFolder (folders, juce::File (userData).getChildFile (makerFolder).getChildFile ("Manuals"));
    if (const auto sharedData = platform::sharedApplicationDataFolder(); ! sharedData.empty())
        addFolder (folders, juce::File (sharedData).getChildFile (makerFolder).getChildFile ("Manuals"));
    if (const auto programs = platform::programsFolder(); ! programs.empty())
        addFolder (folders, juce::File (programs).getChildFile (programsSubfolder).getChildFile ("Manuals"));
    // In a plug-in, currentExecutableFile is the plug-in's library, whereas hostApplicationPath is
    // the program that loaded it.
    folders.addArray (manualFoldersBeside (juce::File::getSpecialLocation (juce::File::currentExecutableFile)));
    // addArray() does not look for repeats, so a folder reached both ways is dropped here. The
    // first occurrence stays, and upper and lower case count as different.
    folders.removeDuplicates (false);
    return folders;
}

// Climbs from the library's folder: /a/b/x.so gives /a/b/Manuals, /a/Manuals and /Manuals. The
// parent of the root is the root again, so the remaining levels repeat /Manuals and addFolder()
// drops them.
juce::StringArray KeldraProductMenu::manualFoldersBeside (const juce::File& pluginLibrary)
{
    juce::StringArray folders;
    auto folder = pluginLibrary.getParentDirectory();
    for (int level = 0; level <= foldersAbovePlugin; ++level)
    {
        addFolder (folders, folder.getChildFile ("Manuals"));
        folder = folder.getParentDirectory();
    }
    return folders;
}

juce::String KeldraProductMenu::findManual (int language, const juce::StringArray& folders)
{
    const int chosen = help::clampLanguage (language);
    // Languages form the outer loop, so a manual in the chosen language wins from any folder, even
    // if an English one lies in an earlier folder. For English the second pass just repeats the
    // first.
    for (const int candidateLanguage : { chosen, (int) help::english })
        for (const auto& folder : folders)
            if (const auto candidate = juce::File (folder).getChildFile (manualName (candidateLanguage)); candidate.existsAsFile())
                return candidate.getFullPathName();
    return {};
}

// Without a cache folder the result is a default juce::File, which writeLegalNotices() recognises
// and refuses.
juce::File KeldraProductMenu::legalNoticesFile()
{
    const auto cache = platform::userCacheFolder();
    if (cache.empty())
        return {};
    return juce::File (cache).getChildFile (makerFolder).getChildFile (legalNoticesName);
}

bool KeldraProductMenu::writeLegalNotices (const juce::File& target)
{
    // createDirectory() also makes missing parents and succeeds when the folder is already there.
    if (target == juce::File() || ! target.getParentDirectory().createDirectory())
        return false;

    // Written beside the target and moved over it, so a damaged or edited copy is replaced whole.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    // If writing the temporary file fails, the move is skipped and the existing target stays as it
    // was. The TemporaryFile removes its leftover when it goes out of scope.
    return temporary.getFile().replaceWithData (ZarvekKitData::LegalNotices_txt, (size_t) ZarvekKitData::LegalNotices_txtSize)
           && temporary.overwriteTargetFileWithTemporary();
}

// The flag picks the message; the title is the same for both.
void KeldraProductMenu::showDocumentError (int language, bool manualMissing)
{
    showWarningBox (help::inLanguage (documentationTitle, language),
                    help::inLanguage (manualMissing ? manualMissingMessage : openFailedMessage, language));
}
} // namespace zarvek
