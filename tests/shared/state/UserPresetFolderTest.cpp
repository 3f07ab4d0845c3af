/*
 * Exercises the folder that keeps user presets: how a typed name becomes a file name, how a save
 * finds a free name, what the listing shows, and how presets from older folders are copied over.
 * The name tests call the static sanitiser alone. The PresetFolder tests work on real files below
 * a temporary configuration home and then look at the disk as well as at the returned names. The
 * last fixture passes an empty base folder and checks that the calls decline without leaving
 * anything in the working folder.
 */
#include "plugins/shared/state/UserPresetFolder.h"
#include "plugins/shared/state/XmlShapeCheck.h"
#include "support/files/SpecialFiles.h"
#include "support/files/TemporaryConfigHome.h"
#include "support/processes/Watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using zarvek::UserPresetFolder;

struct NameCase
{
    const char* typed;
    const char* cleaned;
};

// GoogleTest finds this overload by the argument's type and uses it to show the typed name in its
// messages, where it would otherwise print the bytes of the struct.
void PrintTo (const NameCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class SanitisePresetName : public testing::TestWithParam<NameCase> {};

TEST_P (SanitisePresetName, GivesAPlainVisibleFileName)
{
    // The table holds UTF-8, so both texts go through CharPointer_UTF8: juce::String expects a
    // plain const char* to be ASCII.
    EXPECT_EQ (UserPresetFolder::sanitisePresetName (juce::CharPointer_UTF8 (GetParam().typed)),
               juce::String (juce::CharPointer_UTF8 (GetParam().cleaned)));
}

// Blanks and dots go from both ends, each character unfit for a file name becomes one dash, and a
// name with nothing left becomes "User Preset". So "../../escape" loses its first two dots and has
// both slashes replaced, which gives "-..-escape"; the dots in the middle stay. The row of 70
// digits is cut to 64 characters.
INSTANTIATE_TEST_SUITE_P (
    Cases, SanitisePresetName,
    testing::Values (NameCase { "  My Sound.  ", "My Sound" },
                     NameCase { "Bass: warm/dark?", "Bass- warm-dark-" },
                     NameCase { "<>:\"/\\|?*", "---------" },
                     NameCase { "     ", "User Preset" },
                     NameCase { "...", "User Preset" },
                     NameCase { "", "User Preset" },
                     NameCase { "Grüße Ünd Ökö", "Grüße Ünd Ökö" },
                     // Would be hidden or special on this system.
                     NameCase { ".hidden", "hidden" },
                     NameCase { "..", "User Preset" },
                     NameCase { ". . Name", "Name" },
                     NameCase { "../../escape", "-..-escape" },
                     NameCase { "tab\there", "tab-here" },
                     NameCase { "bell\x07", "bell-" },
                     NameCase { "line\nbreak", "line-break" },
                     NameCase { "0123456789012345678901234567890123456789012345678901234567890123456789",
                                "0123456789012345678901234567890123456789012345678901234567890123" },
                     // Whole characters are compared: these share a low byte with '<', '>' and ':'.
                     NameCase { "мой звук", "мой звук" },
                     NameCase { "漢字", "漢字" },
                     NameCase { "ꜼЮ", "ꜼЮ" },
                     NameCase { "next\u0085line", "next-line" }));

TEST (SanitisePresetName, CutsWholeCharactersToTheByteBudget)
{
    // 62 emoji of four bytes each: 248 bytes. The usual budget is 255 bytes less a 16-byte
    // extension and the 18 bytes a temporary file adds, 221: 55 emoji.
    const auto emoji = juce::String::charToString (0x1F3B8);
    // 62 characters are within the limit of 64, so it is the byte budget that shortens this name:
    // 55 emoji take 220 of the 221 bytes, and one more would need 224.
    const auto cleaned = UserPresetFolder::sanitisePresetName (juce::String::repeatedString (emoji, 62));
    EXPECT_EQ (cleaned, juce::String::repeatedString (emoji, 55));

    // Never half a character: a three-byte character that does not fit is left out whole.
    EXPECT_EQ (UserPresetFolder::sanitisePresetName (juce::CharPointer_UTF8 ("ab漢"), 4), "ab");
    // Two letters and one three-byte character make exactly 5 bytes, so a name that just fills its
    // budget is kept whole.
    EXPECT_EQ (UserPresetFolder::sanitisePresetName (juce::CharPointer_UTF8 ("ab漢"), 5), juce::String (juce::CharPointer_UTF8 ("ab漢")));
    // A cut that ends on a blank or dot drops it, as for any name.
    EXPECT_EQ (UserPresetFolder::sanitisePresetName ("abc. def", 5), "abc");
}

// Every test gets a fixture of its own, and so starts without a preset folder; a test that needs
// files writes them first.
class PresetFolder : public testing::Test
{
protected:
    fs::path presets() const { return home.config() / "VIZEDI VAVAZ" / "ZARVEK PRE" / "Presets"; }

    static void write (const fs::path& file, const std::string& text)
    {
        // An ofstream does not create missing folders, so they have to be there before the file is
        // opened.
        fs::create_directories (file.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text has left
        // its buffer when write returns.
        std::ofstream (file) << text;
    }

    // A file that cannot be opened gives an empty string, so a missing preset shows up as a failed
    // comparison with the expected text.
    static std::string read (const fs::path& file)
    {
        std::ifstream in (file);
        return { std::istreambuf_iterator<char> (in), {} };
    }

    // The contents repeat the name handed to the callback. This lets a test see that a renamed
    // save is told its final name: the second "Drums" has to contain "preset Drums 2".
    UserPresetFolder::SaveResult save (const juce::String& name, juce::String& finalName)
    {
        return folder.save (name, [] (const juce::String& n) { return "preset " + n; }, finalName);
    }

    // Declared before folder, so the temporary home is in place when folder is constructed and is
    // taken down only after folder has gone.
    zarvek::test::TemporaryConfigHome home;
    UserPresetFolder folder { "ZARVEK PRE", ".dadererur" };
};

TEST_F (PresetFolder, LivesUnderTheUsersConfigurationFolder)
{
    EXPECT_EQ (folder.getPresetFolder().getFullPathName(), juce::String (presets().string()));
    // The argument replaces the first folder level only; the product name and "Presets" below it
    // stay the same.
    EXPECT_EQ (folder.getPresetFolder ("Viririvarar").getFullPathName(),
               juce::String ((home.config() / "Viririvarar" / "ZARVEK PRE" / "Presets").string()));
    EXPECT_EQ (folder.getPresetFile ("Bass?").getFileName(), "Bass-.dadererur");

    const UserPresetFolder bus { "ZARVEK BUS", ".vuzizador" };
    EXPECT_EQ (bus.getPresetFile ("Glue").getFullPathName(),
               juce::String ((home.config() / "VIZEDI VAVAZ" / "ZARVEK BUS" / "Presets" / "Glue.vuzizador").string()));
}

TEST_F (PresetFolder, SavesNeverOverwriteAndNumberTheDuplicates)
{
    juce::String finalName;
    for (const auto* expected : { "Drums", "Drums 2", "Drums 3" })
    {
        ASSERT_EQ (save ("Drums", finalName), UserPresetFolder::SaveResult::saved);
        EXPECT_EQ (finalName, expected);
        EXPECT_EQ (read (presets() / (std::string (expected) + ".dadererur")), std::string ("preset ") + expected);
    }

    // This name already has the full 64 characters, so the number has to take the place of its
    // end: 62 times "x" and " 2" make 64 again. With the three "Drums" above, the two saves bring
    // the folder to the five files counted below.
    const juce::String longName = juce::String::repeatedString ("x", 64);
    ASSERT_EQ (save (longName, finalName), UserPresetFolder::SaveResult::saved);
    ASSERT_EQ (save (longName, finalName), UserPresetFolder::SaveResult::saved);
    EXPECT_EQ (finalName, juce::String::repeatedString ("x", 62) + " 2");

    // Only the presets remain: the temporary files are gone.
    EXPECT_EQ (std::distance (fs::directory_iterator (presets()), fs::directory_iterator()), 5);
}

TEST_F (PresetFolder, NamesBeyondLatinRoundTripAndLongOnesFitTheFileSystem)
{
    const auto emoji = juce::String::charToString (0x1F3B8);
    // On a file system of 255-byte names: 255 - 10 (".dadererur") - 18 (temporary file) = 227 bytes,
    // 56 emoji (224 bytes), which leave room for " 2" too.
    ASSERT_EQ (folder.maximumNameBytes(), 227);

    const juce::String names[] = { juce::CharPointer_UTF8 ("мой звук"), juce::CharPointer_UTF8 ("漢字"),
                                   juce::String::repeatedString (emoji, 62), juce::String::repeatedString (emoji, 62) };
    const juce::String expected[] = { juce::CharPointer_UTF8 ("мой звук"), juce::CharPointer_UTF8 ("漢字"),
                                      juce::String::repeatedString (emoji, 56), juce::String::repeatedString (emoji, 56) + " 2" };
    juce::StringArray saved;
    for (size_t i = 0; i < std::size (names); ++i)
    {
        juce::String finalName;
        ASSERT_EQ (save (names[i], finalName), UserPresetFolder::SaveResult::saved) << i;
        EXPECT_EQ (finalName, expected[i]);
        EXPECT_TRUE (folder.getListedPresetFile (finalName).existsAsFile()) << i;
        saved.add (finalName);
    }
    // The listing comes back sorted without regard to case, so the saved names are sorted in the
    // same way before the two are compared.
    saved.sort (true);
    EXPECT_EQ (folder.getUserPresetNames(), saved);
}

TEST_F (PresetFolder, ANameTakenByAnythingIsSkipped)
{
    // Neither a folder nor a link to nothing is a regular file, yet both occupy their name. A
    // check that follows links would even report the dangling one as absent, and a save that
    // opened it for writing would create its target "nowhere".
    fs::create_directories (presets() / "Folder.dadererur");
    fs::create_symlink (presets() / "nowhere", presets() / "Dangling.dadererur");

    juce::String finalName;
    ASSERT_EQ (save ("Folder", finalName), UserPresetFolder::SaveResult::saved);
    EXPECT_EQ (finalName, "Folder 2");
    ASSERT_EQ (save ("Dangling", finalName), UserPresetFolder::SaveResult::saved);
    EXPECT_EQ (finalName, "Dangling 2");
    EXPECT_FALSE (fs::exists (presets() / "nowhere")) << "the link was not followed";
}

TEST_F (PresetFolder, RacingSavesOfOneNameKeepEveryPreset)
{
    constexpr int savers = 8;
    // There is one slot for each thread, made before the threads start. No two threads write the
    // same element and the vector never grows meanwhile, so no lock is needed; the slots are read
    // after the joins.
    std::vector<juce::String> finalNames (savers);
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int i = 0; i < savers; ++i)
        threads.emplace_back ([&, i]
                              {
                                  // The threads spin until all of them have been created, so that
                                  // their saves begin as close together as possible.
                                  while (! go.load()) {}
                                  // Each thread uses an object of its own, so a lock inside one
                                  // UserPresetFolder could not keep the saves apart; a name has to
                                  // be claimed on the disk.
                                  const UserPresetFolder own { "ZARVEK PRE", ".dadererur" };
                                  own.save ("Drums", [i] (const juce::String& n) { return n + " by " + juce::String (i); }, finalNames[(size_t) i]);
                              });
    go = true;
    for (auto& thread : threads)
        thread.join();

    // Two things are checked: the set has eight entries only if no two savers were given the same
    // name, and the contents show that no saver replaced another's file. If saver 3 was given
    // "Drums 5", that file must read "Drums 5 by 3".
    std::set<std::string> names;
    for (int i = 0; i < savers; ++i)
    {
        const auto name = finalNames[(size_t) i].toStdString();
        names.insert (name);
        EXPECT_EQ (read (presets() / (name + ".dadererur")), name + " by " + std::to_string (i));
    }
    EXPECT_EQ (names.size(), (size_t) savers);
}

TEST_F (PresetFolder, ListsVisiblePresetFilesSortedWithoutCase)
{
    // "Bass?" is listed although a save would have written "Bass-", because a file put there by
    // other means may carry that name. The other extensions, the hidden file and the name with a
    // tab are to be left out.
    for (const auto* file : { "gamma.dadererur", "alpha.dadererur", "Beta.dadererur", "Bass?.dadererur",
                              "other.vuzizador", "notes.txt", ".hidden.dadererur", "tab\tname.dadererur" })
        write (presets() / file, "x");
    // A folder is not a preset even when its name ends in the extension, and files in subfolders
    // are not looked for.
    fs::create_directories (presets() / "sub.dadererur");
    write (presets() / "sub" / "deep.dadererur", "x");

    // Upper and lower case are sorted together: by plain character codes "Bass?" and "Beta" would
    // come before "alpha".
    EXPECT_EQ (folder.getUserPresetNames(), juce::StringArray ({ "alpha", "Bass?", "Beta", "gamma" }));
}

TEST_F (PresetFolder, AMissingFolderListsNothingAndStaysMissing)
{
    EXPECT_TRUE (folder.getUserPresetNames().isEmpty());
    EXPECT_FALSE (fs::exists (presets()));
}

TEST_F (PresetFolder, ListedFilesAreTakenByTheirExactName)
{
    // getPresetFile would turn this name into "Bass-". A name taken from the listing has to lead
    // back to the very file it stands for, so it is used unchanged.
    EXPECT_EQ (folder.getListedPresetFile ("Bass?").getFileName(), "Bass?.dadererur");
    EXPECT_EQ (folder.getListedPresetFile ("Bass?").getParentDirectory().getFullPathName(), juce::String (presets().string()));

    // A name that is empty, hidden, holds a control character or could lead out of the folder
    // gives an empty juce::File; it is not cleaned into some other name.
    for (const auto* unsafe : { "", ".hidden", "..", "../escape", "a/b", "tab\tname" })
        EXPECT_EQ (folder.getListedPresetFile (unsafe), juce::File()) << unsafe;
}

TEST_F (PresetFolder, LegacyPresetsAreCopiedWithoutOverwriting)
{
    const auto oldest = home.config() / "Viririvarar" / "ZARVEK PRE" / "Presets";
    // This folder differs from the current one only in the case of its first level, so the two are
    // separate only on a file system that tells case apart.
    const auto older = home.config() / "Vizedi Vavaz" / "ZARVEK PRE" / "Presets";
    write (oldest / "Kept.dadererur", "oldest kept");
    write (oldest / "Shared.dadererur", "oldest shared");
    write (older / "Shared.dadererur", "older shared");
    write (older / "Newer.dadererur", "older newer");
    write (older / "notes.txt", "not a preset");
    write (older / ".hidden.dadererur", "hidden");
    // "Kept" is in the current folder already and must survive, while "Shared" is in both old
    // folders and is to come from the oldest.
    write (presets() / "Kept.dadererur", "current kept");

    // The second run has to find every name taken and change nothing. Numbered copies such as
    // "Kept 2" would raise the count below above three.
    folder.migrateLegacyPresets();
    folder.migrateLegacyPresets();

    EXPECT_EQ (read (presets() / "Kept.dadererur"), "current kept");
    EXPECT_EQ (read (presets() / "Shared.dadererur"), "oldest shared");
    EXPECT_EQ (read (presets() / "Newer.dadererur"), "older newer");
    EXPECT_EQ (std::distance (fs::directory_iterator (presets()), fs::directory_iterator()), 3);
    EXPECT_EQ (read (oldest / "Shared.dadererur"), "oldest shared") << "legacy files stay";
}

TEST_F (PresetFolder, OnlyRegularLegacyFilesOfAPresetsSizeAreCopied)
{
    const auto legacy = home.config() / "Vizedi Vavaz" / "ZARVEK PRE" / "Presets";
    write (legacy / "Good.dadererur", "a preset");
    // Opening a pipe that has no writer can block, and a device without an end can be read for
    // ever, so both have to be passed over before any copying starts.
    zarvek::test::makePipe (legacy / "Pipe.dadererur");
    zarvek::test::makeLinkToEndlessDevice (legacy / "Endless.dadererur");
    // One byte more than a state document may have; being sparse, the file takes up hardly any
    // disk space.
    zarvek::test::makeSparseFile (legacy / "Huge.dadererur", zarvek::stateDocumentLimits.maximumBytes + 1);

    {
        // The inner block ends the watchdog's life right after the copy, so it covers that call
        // and not the checks that follow.
        const zarvek::test::Watchdog watchdog ("the legacy preset copy");
        folder.migrateLegacyPresets();
    }

    // Nothing else, no temporary file either, is left in the preset folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator (presets()))
        names.push_back (entry.path().filename().string());
    EXPECT_EQ (names, std::vector<std::string> { "Good.dadererur" });
    EXPECT_EQ (read (presets() / "Good.dadererur"), "a preset");
}

TEST_F (PresetFolder, NoLegacyFolderCreatesNothing)
{
    folder.migrateLegacyPresets();
    // The configuration home itself is checked, so an empty folder made at any level below it
    // would be noticed too.
    EXPECT_FALSE (fs::exists (home.config()));
}

/** Runs the test body inside an empty working folder, to see nothing lands there. */
class WithoutApplicationData : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::create_directories (workingFolder);
        // Relative paths resolve against the current folder, so a path built without a base would
        // put its files here, where the test can see them.
        fs::current_path (workingFolder);
    }

    // Leaves the folder before removing it, so that the tests that run next in this process do not
    // start in a folder that no longer exists.
    void TearDown() override
    {
        fs::current_path (previous);
        fs::remove_all (workingFolder);
    }

    fs::path previous;
    // The process id keeps apart test programs that run at the same time.
    const fs::path workingFolder = fs::temp_directory_path() / ("zarvek-cwd-" + std::to_string (::getpid()));
    // The empty juce::File given as the base leaves the presets without a place to go.
    const UserPresetFolder folder { "ZARVEK PRE", ".dadererur", juce::File() };
};

TEST_F (WithoutApplicationData, EverythingIsRefusedAndNothingIsWrittenHere)
{
    // A text set beforehand shows that a refused save leaves finalName as it was.
    juce::String finalName = "untouched";
    EXPECT_EQ (folder.save ("Drums", [] (const juce::String&) { return juce::String ("x"); }, finalName),
               UserPresetFolder::SaveResult::folderNotCreated);
    EXPECT_EQ (finalName, "untouched");
    EXPECT_EQ (folder.getPresetFolder(), juce::File());
    EXPECT_EQ (folder.getPresetFile ("Drums"), juce::File());
    EXPECT_EQ (folder.getListedPresetFile ("Drums"), juce::File());
    EXPECT_TRUE (folder.getUserPresetNames().isEmpty());
    folder.migrateLegacyPresets();

    EXPECT_TRUE (fs::is_empty (workingFolder));
}
} // namespace
