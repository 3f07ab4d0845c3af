/*
 * Tests saving, listing, loading, deleting and importing user presets against real files in a
 * temporary configuration folder. Most tests change parameters, go through the manager and then
 * look at the file, the live parameters and the preset identity kept in the state. The manager
 * reports by text: an empty string is success, anything else is the message to show. Failed loads
 * are one parameterised test, where each case prepares its own file and the complete processor
 * state must come out unchanged. The fixture's manager is built before a test body runs, so a test
 * of what construction does needs a second manager.
 */
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/DadereRurPresetManager.h"
#include "support/audio/NonFiniteValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/NestedXml.h"
#include "support/files/SpecialPresetFiles.h"
#include "support/files/TemporaryConfigHome.h"
#include "support/files/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

/** A PRE, its preset manager and a private configuration folder. */
class PresetManager : public testing::Test
{
public:
    // This and the helpers below are public and const because the failed-load cases call them from
    // outside the class, through a const reference.
    fs::path presets() const { return home.config() / "VIZEDI VAVAZ" / "ZARVEK PRE" / "Presets"; }

    // The name is used as given, with no cleaning, so a test can place files the manager would not
    // create itself: "../Escape" ends up beside the Presets folder instead of in it.
    fs::path presetFile (const std::string& name) const { return presets() / (name + ".dadererur"); }

    std::string read (const fs::path& file) const { return zarvek::test::readFile (file); }
    void write (const fs::path& file, const std::string& text) const { zarvek::test::writeFile (file, text); }

    /** A preset file as this version writes it, with one parameter changed. */
    std::string presetText (const char* id, double value) const
    {
        // A fresh processor keeps the text independent of what the test has done to its own. The
        // id must exist in the state, as the element found for it is used unchecked.
        zarvek::DadereRurAudioProcessor source;
        auto xml = source.parameters.copyState().createXml();
        xml->getChildByAttribute ("id", id)->setAttribute ("value", value);
        return xml->toString().toStdString();
    }

protected:
    // Gives the value in the parameter's own units, such as 77 for "texture", not the normalised 0
    // to 1 range.
    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Joins kind and name from the state, for example "user/Drums" after saving "Drums", so one
    // comparison covers both.
    juce::String identity()
    {
        return processor.parameters.state["dadereRursetKind"].toString() + "/" + processor.parameters.state["dadereRursetName"].toString();
    }

    // The order of these members matters: the temporary home must be in place before the processor
    // and manager exist and must outlive them, and the manager is built on the processor's
    // parameters.
    zarvek::test::TemporaryConfigHome home;
    zarvek::DadereRurAudioProcessor processor;
    zarvek::DadereRurPresetManager manager { processor.parameters };
};

TEST_F (PresetManager, SavedFileHoldsTheStateAsAUserPreset)
{
    // Sets up three sorts of state: a sound parameter that must be saved, a switch that must be
    // saved as off, and instance settings that must not be saved at all.
    processor.setParameterValueWithGesture ("texture", 77.0f);
    processor.setParameterValueWithGesture ("levelmatch", 1.0f);
    processor.followHelp = true;
    processor.setConsoleGroup (0x1f);

    juce::String finalName;
    // Outer spaces and the trailing dot are dropped, and finalName hands back the name really
    // used.
    ASSERT_EQ (manager.savePreset ("  My Sound.  ", finalName), "");
    EXPECT_EQ (finalName, "My Sound");

    const auto text = read (presetFile ("My Sound"));
    // A match at position 0 means the text starts with the XML declaration.
    EXPECT_EQ (text.rfind ("<?xml", 0), 0u);
    EXPECT_NE (text.find ("\r\n"), std::string::npos);
    // Visits each line feed and wants a carriage return before it. The declaration comes first in
    // the text, so a line feed is not at index 0 and i - 1 stays in range.
    for (size_t i = text.find ('\n'); i != std::string::npos; i = text.find ('\n', i + 1))
        ASSERT_EQ (text[i - 1], '\r') << "bare line feed at " << i;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DADERERUR");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetKind"), "user");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetName"), "My Sound");
    EXPECT_EQ (zarvek::test::storedValue (*xml, "levelmatch"), 0.0);
    EXPECT_NEAR (zarvek::test::storedValue (*xml, "texture"), 77.0, 1.0e-4);
    // followHelp and the console group were given values above, so their absence shows they are
    // stripped and not just unset.
    for (const auto* setting : { "followHelp", "helpLanguage", "consoleGroup", "modelHold" })
        EXPECT_FALSE (xml->hasAttribute (setting)) << setting;

    EXPECT_EQ (identity(), "user/My Sound");
    EXPECT_EQ (plain ("levelmatch"), 1.0f) << "the live state keeps its switch";
}

TEST_F (PresetManager, SavingTellsTheHost)
{
    // Counts only notifications that flag a change outside the parameters, which is how the host
    // learns that the state with its new preset identity needs saving.
    struct Host : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { notified += d.nonParameterStateChanged ? 1 : 0; }
        int notified = 0;
    } host;
    processor.addListener (&host);

    juce::String finalName;
    manager.savePreset ("Drums", finalName);
    // The listener is a local that dies before the fixture's processor, so it has to be taken off
    // first.
    processor.removeListener (&host);
    EXPECT_EQ (host.notified, 1);
}

TEST_F (PresetManager, DuplicatesAreNumberedAndOldPresetsKept)
{
    juce::String finalName;
    processor.setParameterValueWithGesture ("input", 1.0f);
    ASSERT_EQ (manager.savePreset ("Drums", finalName), "");
    const auto first = read (presetFile ("Drums"));

    // A different input value makes the second file differ from the first; otherwise an
    // overwritten "Drums" would still compare equal below.
    processor.setParameterValueWithGesture ("input", 2.0f);
    ASSERT_EQ (manager.savePreset ("Drums", finalName), "");
    EXPECT_EQ (finalName, "Drums 2");
    // With "Drums" and "Drums 2" taken, the search for a free name goes on to 3.
    ASSERT_EQ (manager.savePreset ("Drums", finalName), "");
    EXPECT_EQ (finalName, "Drums 3");

    EXPECT_EQ (read (presetFile ("Drums")), first);
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ({ "Drums", "Drums 2", "Drums 3" }));
}

TEST_F (PresetManager, SaveAndLoadGiveBackTheSound)
{
    juce::String finalName;
    processor.setParameterValueWithGesture ("model", 4.0f);
    processor.setParameterValueWithGesture ("mix", 33.0f);
    ASSERT_EQ (manager.savePreset ("Vocal", finalName), "");

    // Moves sound and identity away from the saved preset, so that the load has something to
    // restore.
    processor.applyFactoryPreset (3);
    ASSERT_EQ (manager.loadPreset ("Vocal"), "");

    EXPECT_EQ (plain ("model"), 4.0f);
    EXPECT_NEAR (plain ("mix"), 33.0f, 1.0e-4f);
    EXPECT_EQ (identity(), "user/Vocal");
}

TEST_F (PresetManager, NonLatinNamesComeBackAsTheyWereTyped)
{
    for (const char* typed : { "мой звук", "漢字", "Ελληνικά: ήχος" })
    {
        // The bytes must be marked as UTF-8, because a juce::String made from a plain char pointer
        // expects ASCII.
        const juce::String name = juce::CharPointer_UTF8 (typed);
        SCOPED_TRACE (typed);
        processor.setParameterValueWithGesture ("mix", 40.0f);
        juce::String finalName;
        ASSERT_EQ (manager.savePreset (name, finalName), "");
        // Only the Greek name holds a colon, which is replaced: "Ελληνικά: ήχος" becomes
        // "Ελληνικά- ήχος". The other two come back unchanged.
        EXPECT_EQ (finalName, name.replaceCharacter (':', '-'));
        EXPECT_TRUE (manager.getUserPresetNames().contains (finalName));

        processor.setParameterValueWithGesture ("mix", 90.0f);
        ASSERT_EQ (manager.loadPreset (finalName), "");
        EXPECT_NEAR (plain ("mix"), 40.0f, 1.0e-4f);
        EXPECT_EQ (identity(), "user/" + finalName);
    }
}

TEST_F (PresetManager, LoadClearsTheOneShotAndMigratesOldFiles)
{
    auto xml = juce::parseXML (presetText ("levelmatch", 1.0));
    // Without these four elements the file looks like one from before the parameters existed, and
    // their values have to be derived from "lowcut" and "eco". The second argument also deletes
    // the detached element.
    for (const auto* newer : { "lowcutfreq", "lowcutenabled", "realtimeQuality", "bounceQuality" })
        xml->removeChildElement (xml->getChildByAttribute ("id", newer), true);
    // Traced to the checks below: a lowcut of 6 loads as 80 Hz with the filter off, and an eco of
    // 1 loads as realtime quality 1 and bounce quality 0.
    xml->getChildByAttribute ("id", "lowcut")->setAttribute ("value", 6);
    xml->getChildByAttribute ("id", "eco")->setAttribute ("value", 1);
    write (presetFile ("Old"), xml->toString().toStdString());

    // A live value far from 80 shows that the load sets the frequency and does not leave the old
    // one standing.
    processor.setParameterValueWithGesture ("lowcutfreq", 300.0f);
    ASSERT_EQ (manager.loadPreset ("Old"), "");

    EXPECT_EQ (plain ("levelmatch"), 0.0f);
    EXPECT_NEAR (plain ("lowcutfreq"), 80.0f, 1.0e-3f);
    EXPECT_EQ (plain ("lowcutenabled"), 0.0f);
    EXPECT_EQ (plain ("realtimeQuality"), 1.0f);
    EXPECT_EQ (plain ("bounceQuality"), 0.0f);
}

TEST_F (PresetManager, ValuesThatAreNoNumberLoadAsTheDefault)
{
    // One good state serves as the base, and only the tested parameter's text is replaced in it.
    const auto saved = processor.parameters.copyState().createXml();
    for (const auto& [id, before] : { std::pair { "texture", 40.0f }, std::pair { "model", 4.0f } })
    {
        SCOPED_TRACE (id);
        // The helper supplies the odd texts and this callback loads each one from a file. Such a
        // value does not make the load fail. The id is copied by name because a structured binding
        // cannot be captured directly before C++20.
        zarvek::test::expectNonFiniteValuesLoadAsTheDefault (processor.parameters, id, before, [&, id = id] (const char* text)
        {
            write (presetFile ("Odd"), zarvek::test::withValueText (*saved, id, text).toString().toStdString());
            EXPECT_EQ (manager.loadPreset ("Odd"), "");
        });
    }
}

struct FailedLoad
{
    // Serves as the printed label and as the test name, where spaces and hyphens become
    // underscores: "lower-case root" gives "lower_case_root". Labels must stay distinct after that
    // change.
    const char* what;
    const char* listedName;
    // Runs before the load to put files in place, using the fixture's public helpers.
    std::function<void (const PresetManager&)> prepare;
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the label instead of the raw bytes of the
// struct.
void PrintTo (const FailedLoad& c, std::ostream* os) { *os << c.what; }

class PresetManagerFailedLoad : public PresetManager, public testing::WithParamInterface<FailedLoad> {};

TEST_P (PresetManagerFailedLoad, ReportsAndChangesNothing)
{
    GetParam().prepare (*this);
    processor.setParameterValueWithGesture ("input", 5.0f);
    // Taken after the input was moved to 5, so a load that changed a parameter or the identity
    // before failing would show up in the comparison.
    const auto before = zarvek::test::saveState (processor);

    EXPECT_EQ (manager.loadPreset (GetParam().listedName), GetParam().message);
    EXPECT_EQ (zarvek::test::saveState (processor), before);
}

const char* const presetMissing = "The selected preset no longer exists.";

// Three outcomes are told apart. A name that leads to no regular, listed preset counts as gone,
// which takes in folders, hidden files and paths out of the folder. Content that cannot be parsed
// or breaks a limit is damaged; the large case adds 1u << 20, or 1048576, dashes to an ordinary
// preset. Readable XML with another root element belongs to something else.
INSTANTIATE_TEST_SUITE_P (
    Cases, PresetManagerFailedLoad,
    testing::Values (
        FailedLoad { "missing", "Gone", [] (auto&) {}, presetMissing },
        FailedLoad { "folder", "Folder", [] (auto& t) { fs::create_directories (t.presetFile ("Folder")); }, presetMissing },
        FailedLoad { "damaged", "Broken", [] (auto& t) { t.write (t.presetFile ("Broken"), "<DADERERUR><PARAM"); }, "The selected preset is damaged." },
        FailedLoad { "empty file", "Empty", [] (auto& t) { t.write (t.presetFile ("Empty"), ""); }, "The selected preset is damaged." },
        FailedLoad { "bus preset", "Bus", [] (auto& t)
                     { t.write (t.presetFile ("Bus"), "<?xml version=\"1.0\"?>\r\n<VUZIZADOR/>\r\n"); },
                     "The selected file is not a ZARVEK PRE preset." },
        FailedLoad { "lower-case root", "Lower", [] (auto& t)
                     {
                         // Both tags are changed so the XML stays well formed and the case of the
                         // root name is the one thing wrong. The lengths 10 and 12 are those of
                         // the opening and closing texts searched for.
                         auto text = t.presetText ("input", 3.0);
                         text.replace (text.find ("<DADERERUR"), 10, "<dadererur");
                         text.replace (text.find ("</DADERERUR>"), 12, "</dadererur>");
                         t.write (t.presetFile ("Lower"), text);
                     },
                     "The selected file is not a ZARVEK PRE preset." },
        FailedLoad { "hidden file", ".Hidden", [] (auto& t) { t.write (t.presetFile (".Hidden"), t.presetText ("input", 3.0)); }, presetMissing },
        FailedLoad { "path outside", "../Escape", [] (auto& t) { t.write (t.presetFile ("../Escape"), t.presetText ("input", 3.0)); }, presetMissing },
        FailedLoad { "nested too deep", "Deep", [] (auto& t)
                     {
                         // The nested elements go in just before the closing tag, which leaves the
                         // rest an ordinary preset with depth as its fault.
                         auto text = t.presetText ("input", 3.0);
                         text.insert (text.find ("</DADERERUR>"), zarvek::test::nestedElements (20000));
                         t.write (t.presetFile ("Deep"), text);
                     },
                     "The selected preset is damaged." },
        FailedLoad { "larger than a mebibyte", "Large", [] (auto& t)
                     { t.write (t.presetFile ("Large"), t.presetText ("input", 3.0) + "<!--" + std::string (1u << 20, '-') + "-->"); },
                     "The selected preset is damaged." },
        // The framework's parser reads a document type from a file beside the preset, and
        // turns an entity from it into elements: a preset must not be able to do that.
        FailedLoad { "document type from another file", "Outside", [] (auto& t)
                     {
                         // If the entity were resolved, the preset would contain a PARAM setting
                         // input to 3, while the test has set 5 and expects it to stay.
                         t.write (t.presets() / "Outside.dtd", "<!ENTITY e \"<PARAM id='input' value='3'/>\">");
                         t.write (t.presetFile ("Outside"), "<?xml version=\"1.0\"?>\n<!DOCTYPE DADERERUR SYSTEM \"Outside.dtd\"><DADERERUR>&e;</DADERERUR>");
                     },
                     "The selected preset is damaged." }),
    [] (const auto& info) { return juce::String (info.param.what).replaceCharacters (" -", "__").toStdString(); });

TEST_F (PresetManager, PipesDevicesAndOversizedFilesAreRefusedAtOnce)
{
    // The shared helper knows nothing of this manager: it gets one callback from name to path, one
    // that loads by name, and the two messages to expect.
    zarvek::test::expectSpecialFilesRefusedAsPresets (
        processor, [this] (const std::string& name) { return presetFile (name); },
        [this] (const std::string& name) { return manager.loadPreset (name); }, presetMissing, "The selected preset is damaged.");
}

TEST_F (PresetManager, ListedNamesActOnTheirOwnFile)
{
    // "Bass?" cleans to "Bass-": the listed "Bass?" must not reach that other preset.
    write (presetFile ("Bass?"), presetText ("input", 3.0));
    // The values 3 and -9 tell which of the two files was loaded.
    write (presetFile ("Bass-"), presetText ("input", -9.0));
    ASSERT_EQ (manager.getUserPresetNames(), juce::StringArray ({ "Bass-", "Bass?" }));

    ASSERT_EQ (manager.loadPreset ("Bass?"), "");
    EXPECT_NEAR (plain ("input"), 3.0f, 1.0e-4f);
    EXPECT_EQ (identity(), "user/Bass?");

    // Deleting must use the listed name as it stands too; cleaning it first would remove "Bass-".
    ASSERT_EQ (manager.deletePreset ("Bass?"), "");
    EXPECT_FALSE (fs::exists (presetFile ("Bass?")));
    EXPECT_TRUE (fs::exists (presetFile ("Bass-")));
}

TEST_F (PresetManager, DeleteRemovesTheFileOnly)
{
    juce::String finalName;
    ASSERT_EQ (manager.savePreset ("Drums", finalName), "");
    ASSERT_EQ (manager.savePreset ("Keys", finalName), "");

    EXPECT_EQ (manager.deletePreset ("Drums"), "");
    EXPECT_FALSE (fs::exists (presetFile ("Drums")));
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ({ "Keys" }));
    EXPECT_EQ (identity(), "user/Keys") << "the menu, not the manager, clears the identity";

    EXPECT_EQ (manager.deletePreset ("Drums"), presetMissing);
    // A folder that carries a preset's file name is not a preset: the delete is refused and the
    // folder stays.
    fs::create_directories (presetFile ("Folder"));
    EXPECT_EQ (manager.deletePreset ("Folder"), presetMissing);
    EXPECT_TRUE (fs::is_directory (presetFile ("Folder")));
}

TEST_F (PresetManager, AFolderThatCannotBeMadeIsReported)
{
    // A plain file takes the place of a parent folder, so the folders below it cannot be created.
    write (home.config() / "VIZEDI VAVAZ", "a file where the maker folder belongs");

    // The starting text shows that a failed save leaves the output name alone.
    juce::String finalName = "untouched";
    EXPECT_EQ (manager.savePreset ("Drums", finalName), "The user preset folder could not be created.");
    EXPECT_EQ (finalName, "untouched");
    EXPECT_EQ (identity(), "factory/Init PRE");
}

TEST_F (PresetManager, AnUnwritableFolderIsReported)
{
    // The preset folder leads into the kernel's process folder, which takes no new
    // file whatever the rights, the superuser's (as CI runs) included.
    const fs::path unwritable = "/proc";
    // Makes the parent only, as the link itself takes the name Presets. Creating the link throws
    // if that name exists, so the test also relies on the fixture's manager not having made the
    // folder.
    fs::create_directories (presets().parent_path());
    fs::create_directory_symlink (unwritable, presets());
    // Confirms the precondition: were a file accepted here, the failure expected below would have
    // no cause.
    ASSERT_FALSE (std::ofstream (presets() / "probe")) << "a file was made in " << unwritable;

    juce::String finalName;
    EXPECT_EQ (manager.savePreset ("Drums", finalName), "The preset could not be written.");
    EXPECT_EQ (identity(), "factory/Init PRE");
}

TEST_F (PresetManager, ConstructionImportsLegacyPresets)
{
    const auto legacy = home.config() / "Viririvarar" / "ZARVEK PRE" / "Presets";
    // "Vintage" exists only in the legacy folder and "Current" in both with different text, which
    // covers a plain import and a name clash.
    write (legacy / "Vintage.dadererur", presetText ("input", 4.0));
    write (legacy / "Current.dadererur", "legacy");
    write (presetFile ("Current"), "current");

    // A second manager is needed because the fixture's own was constructed before the legacy files
    // were written.
    const zarvek::DadereRurPresetManager another (processor.parameters);

    EXPECT_EQ (another.getUserPresetNames(), juce::StringArray ({ "Current", "Vintage" }));
    // On a clash the preset already in the new folder wins over the legacy one.
    EXPECT_EQ (read (presetFile ("Current")), "current");
    // The bytes match and the legacy file can still be read, so the import copies and does not
    // move.
    EXPECT_EQ (read (presetFile ("Vintage")), read (legacy / "Vintage.dadererur"));
}
} // namespace
