// Takes the set of editor pictures that the snapshot tests read, once per suite
// run: ctest runs this first (a fixture's set-up) and removes the folder after them.

#include "EditorPictureSet.h"
#include "support/Command.h"
#include "support/IpcNamespace.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (EditorPictureSet, IsTakenFromTheBuiltBundles)
{
    // The tool starts a display of its own when there is none: never the user's screen.
    const zarvek::test::ScopedEnvironment noDisplay ("DISPLAY", nullptr);
    // A BUS leads a console of its own: its console link stays out of any other test's.
    const zarvek::test::ScopedIpcNamespace space;

    // Pictures of an earlier build never stand in for this one's.
    std::filesystem::remove_all (ZARVEK_EDITOR_PICTURES);
    std::filesystem::create_directories (ZARVEK_EDITOR_PICTURES);

    std::set<std::filesystem::path> files;
    for (const auto& request : zarvek::test::editorPictures())
    {
        const auto file = zarvek::test::pictureFile (request);
        EXPECT_TRUE (files.insert (file).second) << file << " would hold two pictures";

        std::vector<std::string> arguments { ZARVEK_HOST, "snapshot", request.bundle, file.string() };
        arguments.insert (arguments.end(), request.options.begin(), request.options.end());
        const auto result = zarvek::test::runCommand (arguments);
        // A signal leaves no words: the exit code says it.
        EXPECT_EQ (result.exitCode, 0) << file << ": " << result.err << result.out;
        EXPECT_TRUE (std::filesystem::is_regular_file (file)) << file;
    }
}
} // namespace
