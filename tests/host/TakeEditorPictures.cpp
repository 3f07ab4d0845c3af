// Takes the set of editor pictures that the snapshot tests read, once per suite
// run: ctest runs this first (a fixture's set-up) and removes the folder after them.

#include "EditorPictureSet.h"
#include "support/console/IpcNamespace.h"
#include "support/processes/Command.h"
#include "support/processes/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
/** Pictures taken side by side: each snapshot has a display and a configuration
    folder of its own, and each taker a namespace of its own, so that a BUS's
    console never shows in a PRE's options. Two keep the suite's other tests
    beside them going. */
constexpr int takers = 2;

TEST (EditorPictureSet, IsTakenFromTheBuiltBundles)
{
    // The tool starts a display of its own when there is none: never the user's screen.
    const zarvek::test::ScopedEnvironment noDisplay ("DISPLAY", nullptr);
    const zarvek::test::ScopedIpcNamespace space;

    // Pictures of an earlier build never stand in for this one's.
    std::filesystem::remove_all (ZARVEK_EDITOR_PICTURES);
    std::filesystem::create_directories (ZARVEK_EDITOR_PICTURES);

    const auto requests = zarvek::test::editorPictures();
    std::set<std::filesystem::path> files;
    for (const auto& request : requests)
        EXPECT_TRUE (files.insert (zarvek::test::pictureFile (request)).second) << zarvek::test::pictureFile (request) << " would hold two pictures";

    std::atomic<size_t> next { 0 };
    const auto take = [&] (int taker)
    {
        for (size_t i; (i = next++) < requests.size();)
        {
            const auto& request = requests[i];
            const auto file = zarvek::test::pictureFile (request);
            std::vector<std::string> arguments { ZARVEK_HOST, "snapshot", request.bundle, file.string() };
            arguments.insert (arguments.end(), request.options.begin(), request.options.end());
            const auto result = zarvek::test::runCommand (arguments, { space.settingForProgram (taker) });
            // A signal leaves no words: the exit code says it.
            EXPECT_EQ (result.exitCode, 0) << file << ": " << result.err << result.out;
            EXPECT_TRUE (std::filesystem::is_regular_file (file)) << file;
        }
    };
    std::vector<std::thread> running;
    for (int taker = 0; taker < takers; ++taker)
        running.emplace_back (take, taker);
    for (auto& thread : running)
        thread.join();
}
} // namespace
