/*
 * Saves, loads, lists and deletes BUS presets in a temporary configuration folder and checks both
 * the files and the live parameters. The preset manager works on the processor's parameter tree,
 * which also holds the kind and name of the preset in use. Its operations report through a string
 * that is empty on success and otherwise holds the message for the user. Several tests write or
 * edit preset files directly, to reach contents that a save would not produce.
 */
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorPresetManager.h"
#include "support/audio/NonFiniteValues.h"
#include "support/audio/ParameterValues.h"
#include "support/audio/StateBlocks.h"
#include "support/editor/JuceEnvironment.h"
#include "support/files/SpecialPresetFiles.h"
#include "support/files/TemporaryConfigHome.h"
#include "support/files/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

/** A BUS, its preset manager and a private configuration folder. */
class BusPresets : public testing::Test
{
public:
    // These helpers are public because the lambdas of the failure table reach them through a plain
    // BusPresets reference. Protected members could not be used that way, even from inside a test
    // of this fixture.
    fs::path presets() const { return home.config() / "VIZEDI VAVAZ" / "ZARVEK BUS" / "Presets"; }
    fs::path presetFile (const std::string& name) const { return presets() / (name + ".vuzizador"); }

    std::string read (const fs::path& file) const { return zarvek::test::readFile (file); }
    void write (const fs::path& file, const std::string& text) const { zarvek::test::writeFile (file, text); }

protected:
    float plain (const char* id) { return zarvek::test::plain (processor.parameters, id); }
    void set (const char* id, float plainValue) { zarvek::test::setPlain (processor.parameters, id, plainValue); }

    // Kind and name of the preset in use, as in "user/Glue" or "factory/Init BUS". With neither
    // property set it gives a lone "/".
    juce::String identity()
    {
        return processor.parameters.state["dadereRursetKind"].toString() + "/" + processor.parameters.state["dadereRursetName"].toString();
    }

public:
    // Declared first, so it is made before the processor and manager and destroyed after them. The
    // manager's constructor already looks for presets of older folders, so the temporary home has
    // to be in place by then.
    zarvek::test::TemporaryConfigHome home;

protected:
    zarvek::VuzizaDorAudioProcessor processor;
    // Works on the processor's parameters, so it must stay declared after the processor.
    zarvek::VuzizaDorPresetManager manager { processor.parameters };
};

TEST_F (BusPresets, SavedFileIsTheParameterStateWithoutTheInstanceSettings)
{
    set ("iron", 120.0f);
    set ("gainmatch", 1.0f);
    processor.followHelp = true;

    juce::String finalName;
    // The colon, slash and question mark each become a hyphen, while spaces stay. The caller gets
    // the name really used through finalName, and the same name goes into the file and the tree.
    ASSERT_EQ (manager.savePreset ("Mix: A/B?", finalName), "");
    EXPECT_EQ (finalName, "Mix- A-B-");
    EXPECT_EQ (identity(), "user/Mix- A-B-");

    const auto text = read (presetFile ("Mix- A-B-"));
    // Each line feed must follow a carriage return, so the file has Windows line ends on every
    // platform.
    for (size_t i = text.find ('\n'); i != std::string::npos; i = text.find ('\n', i + 1))
        ASSERT_EQ (text[i - 1], '\r') << "bare line feed at " << i;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VUZIZADOR");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetKind"), "user");
    EXPECT_EQ (xml->getStringAttribute ("dadereRursetName"), "Mix- A-B-");
    EXPECT_EQ (zarvek::test::storedValue (*xml, "gainmatch"), 0.0);
    EXPECT_NEAR (zarvek::test::storedValue (*xml, "iron"), 120.0, 1.0e-4);
    // These belong to the instance and are saved in the host state. In a preset file they would
    // change the user's help or console on every load.
    for (const auto* setting : { "followHelp", "helpLanguage", "consoleGroup", "modelLinkEnabled" })
        EXPECT_FALSE (xml->hasAttribute (setting)) << setting;
}

TEST_F (BusPresets, SaveLoadAndDeleteWithTheBusFolderAndExtension)
{
    set ("glue", 12.0f);
    juce::String finalName;
    ASSERT_EQ (manager.savePreset ("Glue", finalName), "");
    // The second save under a taken name succeeds with a number added, so the first file keeps its
    // 12 for the load below.
    ASSERT_EQ (manager.savePreset ("Glue", finalName), "");
    EXPECT_EQ (finalName, "Glue 2") << "a save never overwrites";
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ({ "Glue", "Glue 2" }));

    // Moves the live value away, so the 12 after loading can come from nowhere but the file.
    set ("glue", 90.0f);
    ASSERT_EQ (manager.loadPreset ("Glue"), "");
    EXPECT_EQ (plain ("glue"), 12.0f);
    EXPECT_EQ (identity(), "user/Glue");

    ASSERT_EQ (manager.deletePreset ("Glue"), "");
    EXPECT_FALSE (fs::exists (presetFile ("Glue")));
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ({ "Glue 2" }));
    // "Glue" was the preset in use when it was deleted, so both kind and name are cleared, while
    // the parameter values are not part of this check.
    EXPECT_EQ (identity(), "/") << "a deleted preset is in use no more";
}

TEST_F (BusPresets, LoadTurnsTheMatchOffAndMigratesAFirstLayoutFile)
{
    juce::String finalName;
    ASSERT_EQ (manager.savePreset ("Old", finalName), "");
    // Turns a freshly saved file into one of the first layout: the seven later parameters go, and
    // the match is stored as on, which a save would not do.
    auto xml = juce::parseXML (juce::File (presetFile ("Old").string()));
    ASSERT_NE (xml, nullptr);
    for (const auto* later : { "realtimeQuality", "bounceQuality", "breathe", "predrive", "aliveamount", "busaliveamount", "sweetamount" })
        xml->removeChildElement (xml->getChildByAttribute ("id", later), true);
    xml->getChildByAttribute ("id", "gainmatch")->setAttribute ("value", 1.0);
    write (presetFile ("Old"), xml->toString().toStdString());

    // Neither the default of 150 nor the expected 100, so the check shows that the load fills in
    // the missing amount.
    set ("aliveamount", 300.0f);
    ASSERT_EQ (manager.loadPreset ("Old"), "");
    EXPECT_EQ (plain ("gainmatch"), 0.0f);
    EXPECT_EQ (plain ("aliveamount"), 100.0f);
    EXPECT_EQ (plain ("busaliveamount"), 100.0f);
    EXPECT_EQ (plain ("bounceQuality"), 2.0f);
}

TEST_F (BusPresets, LoadChangesNeitherConsoleNorHelpNorTheHost)
{
    juce::String finalName;
    ASSERT_EQ (manager.savePreset ("Plain", finalName), "");
    // Console and help language are taken after the save and must be the same after the load,
    // since a preset carries neither.
    const auto group = processor.connection.currentGroup();
    processor.helpLanguage = 2;

    ASSERT_EQ (manager.loadPreset ("Plain"), "");
    EXPECT_EQ (processor.connection.currentGroup(), group);
    EXPECT_EQ (processor.helpLanguage.load(), 2);
}

TEST_F (BusPresets, ValuesThatAreNoNumberLoadAsTheDefault)
{
    const auto saved = processor.parameters.copyState().createXml();
    for (const auto& [id, before] : { std::pair { "glue", 20.0f }, std::pair { "breathe", 2.0f } })
    {
        SCOPED_TRACE (id);
        zarvek::test::expectNonFiniteValuesLoadAsTheDefault (processor.parameters, id, before, [&, id = id] (const char* text)
        {
            // Writes the file directly, so each text reuses the name "Odd"; savePreset would pick
            // a new name for each round.
            write (presetFile ("Odd"), zarvek::test::withValueText (*saved, id, text).toString().toStdString());
            EXPECT_EQ (manager.loadPreset ("Odd"), "");
        });
    }
}

// One operation that must fail: a label for the trace, the call itself and the exact message
// expected. The call gets the fixture as well, so it can first put the file or folder it needs in
// place.
struct Failure
{
    const char* what;
    std::function<juce::String (BusPresets&, zarvek::VuzizaDorPresetManager&)> run;
    const char* message;
};

TEST_F (BusPresets, FailuresSayWhatHappenedAndChangeNothing)
{
    const char* const missingOrDamaged = "The selected preset is missing or damaged.";
    const char* const notDeleted = "The selected preset could not be deleted.";
    // A missing file, cut-off XML and a folder with a preset's file name share one message. A
    // well-formed file with another root type gets its own, because it can be read but belongs to
    // another plugin.
    const Failure failures[] = {
        { "load a missing preset", [] (auto&, auto& m) { return m.loadPreset ("Gone"); }, missingOrDamaged },
        { "load a damaged file", [] (auto& t, auto& m) { t.write (t.presetFile ("Broken"), "<VUZIZADOR><PARAM"); return m.loadPreset ("Broken"); }, missingOrDamaged },
        { "load a folder", [] (auto& t, auto& m) { fs::create_directories (t.presetFile ("Folder")); return m.loadPreset ("Folder"); }, missingOrDamaged },
        { "load a PRE preset with the BUS extension", [] (auto& t, auto& m)
          { t.write (t.presetFile ("Pre"), "<?xml version=\"1.0\"?>\r\n<DADERERUR><PARAM id=\"input\" value=\"3\"/></DADERERUR>\r\n"); return m.loadPreset ("Pre"); },
          "The selected file is not a ZARVEK BUS preset." },
        { "delete a missing preset", [] (auto&, auto& m) { return m.deletePreset ("Gone"); }, notDeleted },
        { "delete a folder", [] (auto& t, auto& m) { fs::create_directories (t.presetFile ("Dir")); return m.deletePreset ("Dir"); }, notDeleted },
    };

    // A value of its own makes a load that resets the parameters before failing visible in the
    // state comparison.
    set ("drive", 33.0f);
    for (const auto& failure : failures)
    {
        SCOPED_TRACE (failure.what);
        // Taken anew for each case. The saved block also holds the kind and name of the preset, so
        // a failed load must not change those either.
        const auto before = zarvek::test::saveState (processor);
        EXPECT_EQ (failure.run (*this, manager), failure.message);
        EXPECT_EQ (zarvek::test::saveState (processor), before);
    }
}

TEST_F (BusPresets, PipesDevicesAndOversizedFilesAreRefusedAtOnce)
{
    const char* const missingOrDamaged = "The selected preset is missing or damaged.";
    // The shared helper gets one function that turns a name into a preset path and one that loads
    // by name, so it can run the same checks for other preset managers.
    zarvek::test::expectSpecialFilesRefusedAsPresets (
        processor, [this] (const std::string& name) { return presetFile (name); },
        [this] (const std::string& name) { return manager.loadPreset (name); }, missingOrDamaged, missingOrDamaged);
}

TEST_F (BusPresets, AFolderThatCannotBeMadeIsReported)
{
    // A plain file takes the place of the first folder on the way to the presets, so the folders
    // below it cannot be made. The fixture's manager exists by now, so the test relies on its
    // constructor not creating that folder.
    write (home.config() / "VIZEDI VAVAZ", "a file where the maker folder belongs");

    juce::String finalName;
    EXPECT_EQ (manager.savePreset ("New", finalName), "The user preset folder could not be created.");
    // The identity is still that of a new instance, so a save that fails must not rename the
    // preset in use.
    EXPECT_EQ (identity(), "factory/Init BUS");
}

TEST_F (BusPresets, PresetsOfOlderMakerFoldersAreCopiedIn)
{
    // Differs from the current maker folder in upper and lower case alone.
    const auto legacy = home.config() / "Vizedi Vavaz" / "ZARVEK BUS" / "Presets";
    write (legacy / "Vintage.vuzizador", "<VUZIZADOR/>");
    write (legacy / "Other.dadererur", "<DADERERUR/>");

    // The copying happens when a manager is built, and the fixture's own was built before these
    // files existed, so a second one is needed. "Other" is not listed, because its extension is
    // not that of a BUS preset.
    const zarvek::VuzizaDorPresetManager another (processor.parameters);
    EXPECT_EQ (another.getUserPresetNames(), juce::StringArray ({ "Vintage" }));
}
} // namespace
