// The editors' settings files: where they are, what they hold, and writers that share one.

#include "support/editor/JuceEnvironment.h"
#include "support/files/TemporaryConfigHome.h"
#include "ui/options/EditorSettings.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::EditorSettings;

// The path is the configuration folder, then the maker's folder, then the product name with
// ".settings" added; the space in the product name stays.
juce::File fileIn (const zarvek::test::TemporaryConfigHome& config, const char* product)
{
    return juce::File ((config.config() / "VIZEDIVAVAZ" / (std::string (product) + ".settings")).string());
}

TEST (EditorSettings, EachProductHasItsFileInTheMakersFolderOfTheUsersConfiguration)
{
    // Declared before the settings objects, so the temporary folder outlives them.
    zarvek::test::TemporaryConfigHome config;
    EditorSettings pre ("ZARVEK PRE"), bus ("ZARVEK BUS");
    // A missing key gives the caller's fallback, here 7, and reading alone must not create the
    // file.
    EXPECT_EQ (pre.getInt (EditorSettings::colourSetKey, 7), 7); // nothing stored yet
    EXPECT_FALSE (fileIn (config, "ZARVEK PRE").exists());

    ASSERT_TRUE (pre.setInt (EditorSettings::colourSetKey, 3));
    ASSERT_TRUE (bus.setInt (EditorSettings::colourSetKey, 1));

    // Reads the file as plain XML to pin down its form on disk: an element whose "name" is the key
    // and whose "val" is the number.
    const auto xml = juce::parseXML (fileIn (config, "ZARVEK PRE"));
    ASSERT_NE (xml, nullptr);
    const auto* value = xml->getChildByAttribute ("name", "colourSet");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getIntAttribute ("val"), 3);
    // Fresh objects have seen none of the writes, so these values must come from the files.
    EXPECT_EQ (EditorSettings ("ZARVEK BUS").getInt ("colourSet", 0), 1);
    EXPECT_EQ (EditorSettings ("ZARVEK PRE").getInt ("colourSet", 0), 3);
}

TEST (EditorSettings, KeyNamesAreCaseSensitive)
{
    zarvek::test::TemporaryConfigHome config;
    EditorSettings settings ("ZARVEK PRE");
    settings.setInt ("interfaceSize", 2);
    // Only "interfaceSize" was stored, so the other spelling must give the fallback -1, not 2.
    EXPECT_EQ (EditorSettings ("ZARVEK PRE").getInt ("InterfaceSize", -1), -1);
}

// Both hold the file; each changes one key. Neither may take back the other's.
TEST (EditorSettings, WritersThatOpenedTheFileEarlierKeepTheKeysOthersWroteSince)
{
    zarvek::test::TemporaryConfigHome config;
    EditorSettings first ("ZARVEK PRE"), second ("ZARVEK PRE");
    // Both objects read while nothing is stored, so each of them is out of date as soon as the
    // other writes.
    EXPECT_EQ (first.getInt (EditorSettings::interfaceSizeKey, 1), 1);
    EXPECT_EQ (second.getInt (EditorSettings::colourSetKey, 0), 0);

    second.setInt (EditorSettings::interfaceSizeKey, 2);
    first.setInt (EditorSettings::colourSetKey, 4);
    // The key was last set to 4 by the other object. The later write wins, so 2 is expected, while
    // the interface size must have survived the write in between.
    second.setInt (EditorSettings::colourSetKey, 2);

    EditorSettings reader ("ZARVEK PRE");
    EXPECT_EQ (reader.getInt (EditorSettings::interfaceSizeKey, -1), 2);
    EXPECT_EQ (reader.getInt (EditorSettings::colourSetKey, -1), 2);
}
} // namespace
