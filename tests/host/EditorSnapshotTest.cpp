// The editors as zarvek-host snapshot shows them from the built bundle, on a
// private display, against committed pictures (kept at half size to stay small).

#include "SnapshotFixture.h"
#include "support/editor/Snapshots.h"
#include "support/processes/ScopedEnvironment.h"
#include "ui/options/EditorSettings.h"

namespace
{
using zarvek::test::EditorSnapshots;
const std::string preBundle = ZARVEK_PRE_BUNDLE;

TEST_F (EditorSnapshots, TheEditorsLookAsCommittedAtEachSizeAndInOtherColourSets)
{
    for (const auto& c : zarvek::test::referenceCases)
    {
        const auto taken = picture (zarvek::test::referencePicture (c));
        // A fatal check inside the loop: an invalid picture ends the whole test, so the later
        // references are not compared.
        ASSERT_TRUE (taken.isValid()) << c.reference;
        // Width and height are checked on the picture as taken, because the comparison below only
        // sees it halved (1056 x 510 becomes 528 x 255).
        EXPECT_EQ (taken.getWidth(), c.width) << c.reference;
        EXPECT_EQ (taken.getHeight(), c.height) << c.reference;
        EXPECT_TRUE (zarvek::test::matchesSnapshot (halfSize (taken), c.reference, 6, 0.002)) << c.reference;
    }
}

TEST_F (EditorSnapshots, ParametersAreSetBeforeTheEditorOpens)
{
    // Both pictures show the same bundle at size index 0, so the two requests differ only in the
    // Preamp and Input parameters.
    const auto plain = picture (zarvek::test::plainEditor (ZARVEK_PRE_BUNDLE, zarvek::test::editorSizes[0]));
    const auto set = picture (zarvek::test::preamp73AndInput12);
    ASSERT_TRUE (plain.isValid() && set.isValid());

    // Design rectangles at 1056 x 510: the "73" badge and the INPUT value plate.
    const auto differs = [&] (juce::Rectangle<int> area)
    {
        // getBottom() and getRight() lie one past the area: { 333, 278, 78, 64 } covers x 333 to
        // 410 and y 278 to 341. One unequal pixel is enough.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (plain.getPixelAt (x, y) != set.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs ({ 333, 278, 78, 64 }));
    EXPECT_TRUE (differs ({ 83, 353, 87, 23 }));
    // The counterpart of the two checks above: an area the parameters should leave alone must
    // match pixel for pixel, so a change of the whole picture cannot pass.
    EXPECT_FALSE (differs ({ 645, 194, 78, 64 })); // "P1" stays dark
}

TEST_F (EditorSnapshots, TheUsersOwnSettingsAreNeitherReadNorChanged)
{
    // A configuration folder of the user's with a stored large window.
    const auto home = folder / "config";
    // Set before EditorSettings is constructed, so that the stored size lands under this folder,
    // and still in force when the snapshot runs below.
    const zarvek::test::ScopedEnvironment userConfig ("XDG_CONFIG_HOME", home.c_str());
    ASSERT_TRUE (zarvek::EditorSettings ("ZARVEK PRE").setInt (zarvek::EditorSettings::interfaceSizeKey, 2));
    const auto settings = home / "VIZEDIVAVAZ" / "ZARVEK PRE.settings";
    // Throws if the settings file is not at this path, so the test cannot go on to compare times
    // of a file that was never written.
    const auto before = std::filesystem::last_write_time (settings);

    // No --size is given, so the width shows which default was used: index 1 is 1408 wide, while
    // the stored index 2 would give 1760.
    const auto own = snapshot ({ "--colour-set", "2" });
    ASSERT_TRUE (own.isValid()) << failure();
    EXPECT_EQ (own.getWidth(), 1408); // the plug-in's own default, not the user's large window
    EXPECT_EQ (std::filesystem::last_write_time (settings), before);
}

// One command line that must fail. The exit code is 2 where the arguments themselves are wrong and
// 1 where they are well formed but the bundle or the output path cannot be used.
struct FailureCase
{
    std::vector<std::string> arguments;
    int exitCode;
    // Only a part of the expected error text: the test searches for it anywhere in the error
    // output.
    const char* message;
};

TEST_F (EditorSnapshots, BadRequestsFailWithAReason)
{
    const FailureCase failures[] = {
        { { "snapshot", preBundle, (folder / "a.png").string(), "--size", "3" }, 2, "--size must lie between 0 and 2" },
        { { "snapshot", preBundle, (folder / "a.png").string(), "--colour-set", "5" }, 2, "--colour-set must lie between 0 and 4" },
        { { "snapshot", preBundle }, 2, "bad command line" },
        { { "snapshot", (folder / "none.vst3").string(), (folder / "a.png").string() }, 1, "no plug-in bundle" },
        { { "snapshot", preBundle, (folder / "missing" / "a.png").string() }, 1, "cannot write" },
    };
    for (const auto& c : failures)
    {
        // The table leaves out the program, so it goes in front here. The command is run directly
        // because the test needs its exit code and error text rather than a picture.
        std::vector<std::string> arguments { ZARVEK_HOST };
        arguments.insert (arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto failed = zarvek::test::runCommand (arguments);
        EXPECT_EQ (failed.exitCode, c.exitCode) << c.message;
        EXPECT_NE (failed.err.find (c.message), std::string::npos) << failed.err;
    }
}
} // namespace
