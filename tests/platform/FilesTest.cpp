#include "platform/Files.h"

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

class InstallWithoutReplacing : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zarvek-files-test-" + std::to_string (::getpid()));
        fs::create_directories (folder);
    }

    void TearDown() override { fs::remove_all (folder); }

    std::string write (const std::string& name, const std::string& text) const
    {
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

    std::atomic<int> installed { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (const auto& source : sources)
        threads.emplace_back ([&, source]
                              {
                                  while (! go.load()) {}
                                  if (installWithoutReplacing (source, (folder / "Drums").string()) == InstallResult::installed)
                                      ++installed;
                              });
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (installed.load(), 1);
    const auto winner = read ("Drums");
    EXPECT_FALSE (fs::exists (folder / (".temp" + winner)));
}
} // namespace
