// Both editors opened by the Windows zarvek-host under Wine, on an X display of the tests' own.

#include "WineTool.h"
#include "support/files/TextFiles.h"
#include "tools/xvfb/XvfbServer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

namespace
{
using zarvek::test::wine::hostJson;
using zarvek::test::wine::windowsPath;
namespace wine = zarvek::test::wine;

struct EditorCase
{
    const char* name;
    const std::string* bundle;
};

// Test names show the row's name, not its bytes.
void PrintTo (const EditorCase& editor, std::ostream* out)
{
    *out << editor.name;
}

const EditorCase editors[] = {
    { "PRE", &wine::preBundle },
    { "BUS", &wine::busBundle },
};

class WineEditor : public testing::TestWithParam<EditorCase>
{
protected:
    /** The display Wine's desktop runs on (scripts/test starts one with Wine's server);
        a private one only when there is none: Wine takes the screen for every window
        from the display its desktop started on. */
    std::unique_ptr<zarvek::xvfb::XvfbServer> display =
        std::getenv ("DISPLAY") == nullptr ? std::make_unique<zarvek::xvfb::XvfbServer>() : nullptr;
    const std::filesystem::path picture = ownFile ("editor");

    /** A picture file of this test's own: the tests run side by side, each in a process of its own. */
    std::filesystem::path ownFile (const std::string& what) const
    {
        return std::filesystem::temp_directory_path()
               / ("zarvek-wine-" + what + "-" + GetParam().name + "-" + std::to_string (::getpid()) + ".png");
    }
};

TEST_P (WineEditor, OpensAtTheMiddleSize)
{
    constexpr int middleSize = 1;
    const auto result = hostJson ({ "snapshot", windowsPath (*GetParam().bundle), windowsPath (picture.string()),
                                    "--size", std::to_string (middleSize) });
    EXPECT_EQ (result["width"], 1408);
    EXPECT_EQ (result["height"], 680);
    EXPECT_TRUE (std::filesystem::exists (picture));
    std::filesystem::remove (picture);
}

TEST_P (WineEditor, RepaintsWhenOptionsIsClicked)
{
    // The host waits for the editor to show a picture other than before the click,
    // and fails when it never does (an editor that paints once and never again).
    const auto optionsPicture = ownFile ("options");
    const auto before = hostJson ({ "snapshot", windowsPath (*GetParam().bundle), windowsPath (picture.string()) });
    const auto after = hostJson ({ "snapshot", windowsPath (*GetParam().bundle), windowsPath (optionsPicture.string()), "--options" });
    EXPECT_EQ (after["width"], before["width"]);

    ASSERT_TRUE (std::filesystem::exists (picture) && std::filesystem::exists (optionsPicture));
    EXPECT_NE (zarvek::test::readFile (picture), zarvek::test::readFile (optionsPicture)) << "the options page looks like the main page";
    std::filesystem::remove (picture);
    std::filesystem::remove (optionsPicture);
}

INSTANTIATE_TEST_SUITE_P (Editors, WineEditor, testing::ValuesIn (editors),
                          [] (const testing::TestParamInfo<EditorCase>& info) { return std::string (info.param.name); });
} // namespace
