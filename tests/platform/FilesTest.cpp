/*
 * Checks two file operations: moving a file to a name without ever replacing what is there, and
 * reading a regular file up to a size limit. Both suites are aliases of one fixture, which gives a
 * test an empty folder and removes it afterwards. The install tests look at both ends of the move,
 * since a refused install must leave source and target as they were. The read tests also cover
 * files that would block or never end, under a watchdog.
 */
#include "platform/Files.h"
#include "support/files/SpecialFiles.h"
#include "support/processes/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using zarvek::platform::InstallResult;
using zarvek::platform::installWithoutReplacing;
using zarvek::platform::FileReadResult;
using zarvek::platform::readRegularFile;

/** A folder of the test's own, with small helpers to make and read files in it. */
class TemporaryFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("zarvek-files-test-" + std::to_string (::getpid()));
        fs::create_directories (folder);
    }

    void TearDown() override { fs::remove_all (folder); }

    std::string write (const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the path is returned.
        std::ofstream (folder / name) << text;
        return (folder / name).string();
    }

    std::string read (const std::string& name) const
    {
        std::ifstream in (folder / name);
        return { std::istreambuf_iterator<char> (in), {} };
    }

    fs::path folder;
};

using InstallWithoutReplacing = TemporaryFolder;

TEST_F (InstallWithoutReplacing, MovesAFileToAFreeName)
{
    const auto source = write (".temp", "new");

    EXPECT_EQ (installWithoutReplacing (source, (folder / "Drums").string()), InstallResult::installed);
    EXPECT_EQ (read ("Drums"), "new");
    EXPECT_FALSE (fs::exists (source));
}

TEST_F (InstallWithoutReplacing, NeverReplacesAnExistingFile)
{
    write ("Drums", "old");
    const auto source = write (".temp", "new");

    EXPECT_EQ (installWithoutReplacing (source, (folder / "Drums").string()), InstallResult::targetExists);
    EXPECT_EQ (read ("Drums"), "old");
    // The loser keeps its source, so a caller can try again under another name.
    EXPECT_EQ (read (".temp"), "new");
}

TEST_F (InstallWithoutReplacing, AMissingSourceFails)
{
    EXPECT_EQ (installWithoutReplacing ((folder / "absent").string(), (folder / "Drums").string()), InstallResult::failed);
    EXPECT_FALSE (fs::exists (folder / "Drums"));
}

TEST_F (InstallWithoutReplacing, OfManyRacingWritersExactlyOneWins)
{
    constexpr int writers = 16;
    std::vector<std::string> sources;
    for (int i = 0; i < writers; ++i)
        sources.push_back (write (".temp" + std::to_string (i), std::to_string (i)));

    // Shared by the threads, hence atomic; the final count is read after all of them have been
    // joined.
    std::atomic<int> installed { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (const auto& source : sources)
        threads.emplace_back ([&, source]
                              {
                                  // Spinning holds the threads back until the last one has been
                                  // started, so that their installs overlap as closely as
                                  // possible.
                                  while (! go.load()) {}
                                  if (installWithoutReplacing (source, (folder / "Drums").string()) == InstallResult::installed)
                                      ++installed;
                              });
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (installed.load(), 1);
    // Each source holds its own index, so the target's text names the winner: if it reads 7,
    // .temp7 must be the file that was moved away.
    const auto winner = read ("Drums");
    EXPECT_FALSE (fs::exists (folder / (".temp" + winner)));
}
using ReadRegularFile = TemporaryFolder;

// The limit is inclusive: 4096 bytes are read, 4097 are refused.
constexpr std::size_t limit = 4096;

TEST_F (ReadRegularFile, ReadsAFileOfUpToTheLimitAndFollowsLinks)
{
    const std::string full (limit, 'x');
    const auto path = write ("full", full);
    fs::create_symlink (path, folder / "link");

    for (const auto* name : { "full", "link" })
    {
        SCOPED_TRACE (name);
        std::string contents;
        EXPECT_EQ (readRegularFile ((folder / name).string(), limit, contents), FileReadResult::read);
        EXPECT_EQ (contents, full);
    }

    // Starting from old text shows that an empty file clears the string, rather than leaving it as
    // it was.
    std::string contents = "left over";
    EXPECT_EQ (readRegularFile (write ("empty", ""), limit, contents), FileReadResult::read);
    EXPECT_EQ (contents, "");
}

// One refused kind of file. The text in what is both the file's name in the folder and the label
// in failures, and make is a plain function pointer, so the lambdas in the table cannot capture.
struct RefusedFile
{
    const char* what;
    void (*make) (const fs::path&);
    FileReadResult result;
};

TEST_F (ReadRegularFile, RefusesWhatIsNoRegularFileOrTooLargeWithoutWaiting)
{
    const RefusedFile cases[] = {
        { "pipe", [] (const fs::path& p) { zarvek::test::makePipe (p); }, FileReadResult::notRegularFile },
        { "link to an endless device", [] (const fs::path& p) { zarvek::test::makeLinkToEndlessDevice (p); }, FileReadResult::notRegularFile },
        { "folder", [] (const fs::path& p) { fs::create_directory (p); }, FileReadResult::notRegularFile },
        { "one byte over the limit", [] (const fs::path& p) { zarvek::test::makeSparseFile (p, limit + 1); }, FileReadResult::tooLarge },
        { "missing", [] (const fs::path&) {}, FileReadResult::failed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = folder / c.what;
        c.make (path);

        // Opening a pipe that has no writer can block for good, and an endless device never
        // reaches its end. The watchdog is set up before the read so that such a hang ends as a
        // failure.
        const zarvek::test::Watchdog watchdog (c.what);
        std::string contents = "left over";
        EXPECT_EQ (readRegularFile (path.string(), limit, contents), c.result);
        // A refusal must also empty the string, so a caller that overlooks the result does not
        // take old text for the file's.
        EXPECT_EQ (contents, "");
    }
}
} // namespace
