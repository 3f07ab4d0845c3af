/*
 * Checks that opening a document hands its path to xdg-open as one untouched argument and starts
 * nothing when no opener can be found. The fixture puts a shell script of that name on PATH; the
 * script writes its arguments to a record, and recorded() waits for that record before the test
 * compares it.
 */
#include "platform/DocumentOpener.h"
#include "support/processes/ConditionWait.h"
#include "support/processes/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using zarvek::test::ScopedEnvironment;

/** A folder with a stand-in "xdg-open" that writes each argument it gets on a line. */
struct StandInOpener : testing::Test
{
    fs::path root = fs::temp_directory_path() / ("zarvek-opener-" + std::to_string (::getpid()));
    fs::path record = root / "arguments.txt";
    std::unique_ptr<ScopedEnvironment> path;

    void SetUp() override
    {
        fs::create_directories (root / "bin");
        const auto opener = root / "bin" / "xdg-open";
        // The script writes to a side file and renames it when done, so the record never exists
        // half-written while recorded() polls for it.
        std::ofstream (opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".part'\n"
                               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
        fs::permissions (opener, fs::perms::owner_all);
        // The search has to get past a relative entry first. The system folders stay on PATH
        // because the script needs mv.
        path = std::make_unique<ScopedEnvironment> ("PATH", ("relative/bin:" + (root / "bin").string() + ":/usr/bin:/bin").c_str());
    }

    void TearDown() override { fs::remove_all (root); }

    /** The opener runs detached: wait for its record. */
    std::string recorded() const
    {
        // If the wait runs out, the read below yields an empty string and the caller's comparison
        // fails.
        zarvek::test::waitUntil ([this] { return fs::exists (record); });
        std::ifstream in (record);
        return std::string (std::istreambuf_iterator<char> (in), {});
    }
};

TEST_F (StandInOpener, GetsThePathAsOneArgumentWhateverItHolds)
{
    // Spaces, quotes, a semicolon and a command substitution would split the path or run touch if
    // a shell ever parsed it. No such file is created; the script just records the name.
    const std::string awkward = (root / "a b; touch pwned $(touch pwned2) 'q' \"d\".pdf").string();
    ASSERT_TRUE (zarvek::platform::openWithDefaultApplication (awkward));

    EXPECT_EQ (recorded(), awkward + "\n");
    EXPECT_FALSE (fs::exists ("pwned"));
    EXPECT_FALSE (fs::exists (root / "pwned2"));
}

TEST_F (StandInOpener, AnExecutableFileIsOpenedNotRun)
{
    const auto program = root / "tool.sh";
    std::ofstream (program) << "#!/bin/sh\ntouch '" << (root / "ran").string() << "'\n";
    fs::permissions (program, fs::perms::owner_all);

    ASSERT_TRUE (zarvek::platform::openWithDefaultApplication (program.string()));
    EXPECT_EQ (recorded(), program.string() + "\n");
    EXPECT_FALSE (fs::exists (root / "ran"));
}

TEST (DocumentOpener, WithoutAnOpenerNothingStarts)
{
    const ScopedEnvironment path ("PATH", "/nonexistent");
    EXPECT_FALSE (zarvek::platform::openWithDefaultApplication ("/etc/hostname"));
}
} // namespace
