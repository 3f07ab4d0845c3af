// zarvek-host's editor commands on a display without a window manager, as xvfb-run gives
// one: an Xvfb started by the test that makes none of the atoms a window manager would and
// drops whatever its clients made once the last of them leaves.

#include "HostTool.h"
#include "support/console/ConsoleAgentProcess.h"
#include "tools/xvfb/XvfbServer.h"

#include <filesystem>

namespace
{
class PlainDisplay : public zarvek::test::BundleTest
{
protected:
    const zarvek::xvfb::XvfbServer display { zarvek::xvfb::XvfbServer::Kind::plain };
};

/** Before, both stopped with BadAtom (X_ChangeProperty) as the editor's window opened. */
TEST_F (PlainDisplay, SnapshotTakesEachEditorsPicture)
{
    for (const char* bundle : { ZARVEK_PRE_BUNDLE, ZARVEK_BUS_BUNDLE })
    {
        SCOPED_TRACE (bundle);
        const auto picture = file ("editor.png");
        const auto result = zarvek::test::host ({ "snapshot", bundle, picture, "--size", "0" });
        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (std::filesystem::exists (picture) && std::filesystem::file_size (picture) > 0);
        std::filesystem::remove (picture);
    }
}

TEST_F (PlainDisplay, EmbedShowsTheEditorAndAnswers)
{
    zarvek::test::ConsoleAgentProcess host { ZARVEK_HOST, { "embed", ZARVEK_PRE_BUNDLE, "--size", "0" } };
    const auto geometry = host.receive();
    EXPECT_GT (geometry.at ("window").get<unsigned long>(), 0u) << geometry.dump();
    EXPECT_EQ (host.send ("param Mix").at ("value"), 1.0) << "the editor's host does not answer";
    host.quit();
}
} // namespace
