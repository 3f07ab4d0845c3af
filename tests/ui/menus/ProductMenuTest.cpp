/*
 * Checks the product menu: its entries in each language, the support information, the search for a
 * manual and the opening of the legal notices. The text and search functions take the processor,
 * the machine's data or the folders as arguments, so those tests compare fixed values or files in
 * a scratch tree. Opening the notices depends on the process environment instead, so
 * UserWithOpener gives it a temporary home and puts a script in place of the desktop's opener.
 * That script records its arguments from a process of its own, so the tests have to wait for the
 * record.
 */
#include "ui/StubProcessor.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/TemporaryConfigHome.h"
#include "support/processes/ConditionWait.h"
#include "support/processes/ScopedEnvironment.h"
#include "ui/menus/KeldraProductMenu.h"

#include <ZarvekKitData.h>

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using zarvek::KeldraProductMenu;
using zarvek::test::ScopedEnvironment;

// Gives one line per item: the id, "(off)" if the item is disabled, then the text, as in "100
// (off) Format: Development host". Submenus are not followed.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.isSeparator ? "---" : juce::String (item.itemID) + (item.isEnabled ? " " : " (off) ") + item.text);
    }
    return texts;
}

struct MenuLanguage
{
    int language;
    // Holds the label with its colon and spacing, since French puts a space before the colon and
    // the others do not.
    const char* format;
    const char* legal;
    const char* manual;
    const char* systemInfo;
};

class ProductMenuTexts : public testing::TestWithParam<MenuLanguage> {};

TEST_P (ProductMenuTexts, FollowTheHelpLanguage)
{
    zarvek::test::StubProcessor processor;
    const auto& c = GetParam();
    const auto texts = itemTexts (KeldraProductMenu::buildMenu (processor, c.language));
    const auto utf8 = [] (const char* t) { return juce::String::fromUTF8 (t); };

    // Only the label before "Development host" is translated; the format's name, the product line
    // and the two web entries read the same in every language.
    EXPECT_EQ (texts.joinIntoString ("\n"),
               "0 BUS - VizediVavaz  v1.0.0\n"
                   + juce::String ("100 (off) ") + utf8 (c.format) + "Development host\n"
                   + "---\n"
                     "1 www.vizedivavaz.com\n"
                     "2 Instagram @vizedivavaz\n"
                     "3 " + utf8 (c.legal) + "\n"
                   + "4 " + utf8 (c.manual) + "\n"
                   + "---\n"
                     "5 " + utf8 (c.systemInfo));
}

// The indices outside the range are clamped: -1 gives the English texts and 7 those of the last
// language, Spanish.
INSTANTIATE_TEST_SUITE_P (Languages, ProductMenuTexts,
                          testing::Values (MenuLanguage { -1, "Format: ", "Legal Notices", "Open Manual (PDF)", "Copy System Info" },
                                           MenuLanguage { 1, "Format: ", "Rechtliche Hinweise", "Handbuch öffnen (PDF)", "Systeminfo kopieren" },
                                           MenuLanguage { 2, "Format : ", "Mentions légales", "Ouvrir le manuel (PDF)", "Copier les infos système" },
                                           MenuLanguage { 7, "Formato: ", "Avisos legales", "Abrir manual (PDF)", "Copiar información del sistema" }));

TEST (ProductMenuSystemInfo, ListsTheSupportLinesEndingInLineFeeds)
{
    zarvek::test::StubProcessor processor;
    // Sets only the reported rate and block size, without preparing the processor; the input for
    // the last lines of the text.
    processor.setRateAndBufferSizeDetails (48000.0, 512);

    zarvek::platform::SystemInformation machine;
    machine.operatingSystem = "Debian GNU/Linux 12 (bookworm), Linux 6.1.0";
    // The padding is deliberate: the line expected below has the name without the spaces around
    // it.
    machine.cpuBrand = "  Example CPU 3000  ";
    machine.physicalCores = 8;
    machine.logicalProcessors = 16;
    // The suffix makes the whole product 64 bits wide; 16 GiB is 17179869184 bytes, which does not
    // fit a 32-bit int.
    machine.totalMemoryBytes = 16ull * 1024 * 1024 * 1024;

    const auto text = KeldraProductMenu::systemInfoText (processor, machine, "REAPER");
    // Text written with juce::newLine would contain a carriage return before each line feed and
    // fail here.
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_EQ (text,
               "VizediVavaz support information\n"
               "Plugin: BUS - VizediVavaz\n"
               "Version: 1.0.0\n"
               "Format: Development host\n"
               "Host: REAPER (version unavailable)\n"
               "OS: Debian GNU/Linux 12 (bookworm), Linux 6.1.0\n"
               "Architecture: x64\n"
               "CPU: Example CPU 3000\n"
               "CPU cores (physical/logical): 8/16\n"
               "RAM: 16385 MB\n"
               "Sample rate: 48000 Hz\n"
               "Block size: 512 samples\n"
               "Channels (input/output): 2/2\n");
}

TEST (ProductMenuSystemInfo, AnUnknownHostIsNamedAfterItsProgram)
{
    zarvek::test::StubProcessor processor;
    const auto text = KeldraProductMenu::systemInfoText (processor, {}, "Unknown");
    // The expected name is worked out from the program running this test, because it differs with
    // the name of the test binary.
    const auto program = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
    // The line feed in front ties the match to the start of a line.
    EXPECT_TRUE (text.contains ("\nHost: " + program + " (version unavailable)\n")) << text;
    EXPECT_TRUE (text.contains ("\nSample rate: 0 Hz\n")) << "before the host prepared the processor";
}

TEST (ProductMenuSystemInfo, ProgramNamesDropFolderAndExtension)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // Only the last extension goes, so "Host.app.x" keeps "Host.app", and a dot in a folder, as in
    // "/home/a.b/", must not cut the name.
    for (const auto& c : { Case { "/opt/MyDAW/MyDAW.bin", "MyDAW" }, Case { "/usr/bin/reaper", "reaper" },
                           Case { "/home/a.b/bitwig-studio", "bitwig-studio" }, Case { "Host.app.x", "Host.app" },
                           Case { "plain", "plain" } })
        EXPECT_EQ (KeldraProductMenu::executableDisplayName (c.path), c.name) << c.path;
}

/** Manual folders in a scratch tree. */
struct ManualFolders : testing::Test
{
    // Used only for its unique path; the tests create a folder there, not a file.
    juce::TemporaryFile scratch { "manuals" };
    juce::File root = scratch.getFile();

    juce::String folder (const char* relative)
    {
        // Creates missing parents as well, so "plugin/Manuals" needs no separate call for
        // "plugin".
        const auto f = root.getChildFile (relative);
        f.createDirectory();
        return f.getFullPathName();
    }
    void place (const char* relative, const char* name) { root.getChildFile (relative).getChildFile (name).create(); }

    // Runs before the members are destroyed, and must: TemporaryFile deletes a single file and
    // cannot remove a folder that still has contents.
    ~ManualFolders() override { root.deleteRecursively(); }
};

TEST_F (ManualFolders, EveryFolderIsTriedInTheChosenLanguageBeforeEnglish)
{
    const juce::StringArray folders { folder ("user"), folder ("common"), folder ("plugin/Manuals") };
    place ("common", "KELDRA-Manual-EN-v1.0.0.pdf");
    place ("plugin/Manuals", "KELDRA-Manual-DE-v1.0.0.pdf");

    // The German manual wins although it lies in the last folder and an English one comes earlier.
    // There is no French manual, so language 2 falls back to English, and -4 counts as English.
    EXPECT_EQ (KeldraProductMenu::findManual (1, folders), root.getChildFile ("plugin/Manuals/KELDRA-Manual-DE-v1.0.0.pdf").getFullPathName());
    EXPECT_EQ (KeldraProductMenu::findManual (2, folders), root.getChildFile ("common/KELDRA-Manual-EN-v1.0.0.pdf").getFullPathName());
    EXPECT_EQ (KeldraProductMenu::findManual (-4, folders), root.getChildFile ("common/KELDRA-Manual-EN-v1.0.0.pdf").getFullPathName());
}

TEST_F (ManualFolders, NoManualOrAFolderNamedLikeOneIsNotFound)
{
    const juce::StringArray folders { folder ("user"), folder ("common") };
    EXPECT_EQ (KeldraProductMenu::findManual (0, folders), "");

    // A folder bearing the exact name of a manual must be passed over, so mere existence of the
    // path is not enough.
    root.getChildFile ("user/KELDRA-Manual-EN-v1.0.0.pdf").createDirectory();
    EXPECT_EQ (KeldraProductMenu::findManual (0, folders), "");
}

TEST (ManualFoldersBesideThePlugIn, AreTheLibrarysFolderAndSixParentsEachOnce)
{
    const auto deep = KeldraProductMenu::manualFoldersBeside (juce::File ("/a/b/c/d/e/f/g/h/PRE.so"));
    // The library's folder h and the six above it, g to b, give seven entries; "/a/Manuals" would
    // be the seventh parent and is left out.
    EXPECT_EQ (deep, juce::StringArray ({ "/a/b/c/d/e/f/g/h/Manuals", "/a/b/c/d/e/f/g/Manuals", "/a/b/c/d/e/f/Manuals",
                                          "/a/b/c/d/e/Manuals", "/a/b/c/d/Manuals", "/a/b/c/Manuals", "/a/b/Manuals" }));

    // The parent of the root is the root again, so without dropping repeats "/Manuals" would
    // appear several times.
    const auto shallow = KeldraProductMenu::manualFoldersBeside (juce::File ("/x/PRE.so"));
    EXPECT_EQ (shallow, juce::StringArray ({ "/x/Manuals", "/Manuals" }));
}

TEST (ManualFoldersSearched, StartWithTheUsersOwnFolder)
{
    zarvek::test::TemporaryConfigHome home;
    const auto folders = KeldraProductMenu::manualFolders();
    // Stops the test before the entries are read. Only the first three are compared, since later
    // ones may depend on where the test binary lies.
    ASSERT_GE (folders.size(), 4);
    EXPECT_EQ (folders[0], juce::String (home.config().string()) + "/VizediVavaz/KELDRA/1.0.0/Manuals");
    EXPECT_EQ (folders[1], "/usr/share/VizediVavaz/KELDRA/1.0.0/Manuals");
    EXPECT_EQ (folders[2], "/opt/VIZEDI VAVAZ/ZARVEK KELDRA/Manuals");
}

/** A user with a home of their own and a stand-in "xdg-open" that records what it was asked to open. */
struct UserWithOpener : testing::Test
{
    // Comes first because the paths below are derived from it in their initialisers.
    zarvek::test::TemporaryConfigHome home;
    std::filesystem::path cache = home.config().parent_path() / ".cache";
    std::filesystem::path bin = home.config().parent_path() / "bin";
    std::filesystem::path opened = home.config().parent_path() / "opened.txt";
    // Takes away a setting of the session running the tests, so that the XDG default applies:
    // ".cache" in the home folder, which is the path held in "cache".
    ScopedEnvironment noCacheSetting { "XDG_CACHE_HOME", nullptr };
    // A pointer, because the new PATH can be set only in SetUp, once the folder and its script are
    // there.
    std::unique_ptr<ScopedEnvironment> path;

    void SetUp() override
    {
        std::filesystem::create_directories (bin);
        const auto opener = bin / "xdg-open";
        // Written aside and moved in place: the test sees the whole record or none.
        std::ofstream (opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened.string() << ".part'\n"
                               << "mv '" << opened.string() << ".part' '" << opened.string() << "'\n";
        // The stream above is a temporary and closes at the end of its statement, so the script is
        // complete by now; without the right to execute it could not be started.
        std::filesystem::permissions (opener, std::filesystem::perms::owner_all);
        // The folder of the script goes first so that it is found before an installed xdg-open.
        // The system folders stay because the script itself needs mv.
        path = std::make_unique<ScopedEnvironment> ("PATH", (bin.string() + ":/usr/bin:/bin").c_str());
    }

    /** The opener runs detached: wait for its record. */
    std::string openedText() const
    {
        // The result of the wait is not needed: if no record appears, the stream cannot open, the
        // text is empty and the comparison in the test fails.
        zarvek::test::waitUntil ([this] { return std::filesystem::exists (opened); });
        std::ifstream in (opened);
        return std::string (std::istreambuf_iterator<char> (in), {});
    }
};

TEST_F (UserWithOpener, LegalNoticesAreWrittenIntoTheUsersOwnFolderAndOpenedFromThere)
{
    const auto file = KeldraProductMenu::legalNoticesFile();
    EXPECT_EQ (file.getFullPathName(), juce::String ((cache / "VizediVavaz/KELDRA/1.0.0/Legal Notices.txt").string()));

    zarvek::test::StubProcessor processor;
    KeldraProductMenu::perform (KeldraProductMenu::legalNoticesId, processor, 0);

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, juce::MemoryBlock (ZarvekKitData::LegalNotices_txt, (size_t) ZarvekKitData::LegalNotices_txtSize));
    // The script prints each argument on its own line, so a single line shows that the path
    // arrived as one argument despite the space in "Legal Notices.txt".
    EXPECT_EQ (openedText(), file.getFullPathName().toStdString() + "\n");
}

TEST_F (UserWithOpener, ADamagedCopyIsReplacedWhole)
{
    const auto file = KeldraProductMenu::legalNoticesFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Seven characters 20000 times make 140000 bytes of other text; the exact size demanded below
    // would reveal remains of it.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("edited ", 20000)));

    ASSERT_TRUE (KeldraProductMenu::writeLegalNotices (file));
    EXPECT_EQ (file.getSize(), (juce::int64) ZarvekKitData::LegalNotices_txtSize);
    // Counts all files in the folder, so anything left beside the notices after writing would make
    // it more than one.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1)
        << "the temporary file went";
}

TEST_F (UserWithOpener, AFolderThatCannotBeMadeIsAFailure)
{
    // Something that is not a folder sits where the maker's folder belongs.
    std::filesystem::create_directories (cache);
    // A plain file now has the name of the folder to be created, so making the folder fails and
    // writeLegalNotices must report it by returning false.
    std::ofstream (cache / "VizediVavaz") << "in the way";
    EXPECT_FALSE (KeldraProductMenu::writeLegalNotices (KeldraProductMenu::legalNoticesFile()));
}
} // namespace
