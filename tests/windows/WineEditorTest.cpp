// Both editors opened by the Windows zarvek-host under Wine, on an X display of the tests' own.

#include "WineTool.h"
#include "tools/xvfb/XvfbServer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>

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
    const std::filesystem::path picture = std::filesystem::temp_directory_path()
                                          / ("zarvek-wine-editor-" + std::string (GetParam().name) + ".png");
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

INSTANTIATE_TEST_SUITE_P (Editors, WineEditor, testing::ValuesIn (editors),
                          [] (const testing::TestParamInfo<EditorCase>& info) { return std::string (info.param.name); });
} // namespace
