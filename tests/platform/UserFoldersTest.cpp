/*
 * Checks how the per-user folders follow from XDG_CONFIG_HOME, XDG_CACHE_HOME and HOME. Each test
 * puts the variables in place first and then asks for the folder, so the guards must stay in scope
 * during the call.
 */
#include "platform/UserFolders.h"
#include "support/processes/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using zarvek::test::ScopedEnvironment;

struct FolderCase
{
    // nullptr stands for a variable that is not set, as opposed to one set to an empty text.
    const char* configHome;
    const char* home;
    const char* expected;
};

class UserApplicationDataFolder : public testing::TestWithParam<FolderCase> {};

TEST_P (UserApplicationDataFolder, FollowsTheEnvironment)
{
    const auto& c = GetParam();
    const ScopedEnvironment configHome ("XDG_CONFIG_HOME", c.configHome);
    const ScopedEnvironment home ("HOME", c.home);

    EXPECT_EQ (zarvek::platform::userApplicationDataFolder(), c.expected);
}

// An absolute setting is taken as it is, without adding .config. Unset, relative and empty ones
// all lead to the folder below HOME.
INSTANTIATE_TEST_SUITE_P (Cases, UserApplicationDataFolder,
                          testing::Values (FolderCase { nullptr, "/home/engineer", "/home/engineer/.config" },
                                           FolderCase { "/srv/config", "/home/engineer", "/srv/config" },
                                           // A relative setting would land in the host's working folder.
                                           FolderCase { "relative/config", "/home/engineer", "/home/engineer/.config" },
                                           FolderCase { "", "/home/engineer", "/home/engineer/.config" }));

TEST (UserCacheFolder, IsTheUsersOwnNeverTheSharedTemporaryFolder)
{
    const ScopedEnvironment home ("HOME", "/home/engineer");
    {
        const ScopedEnvironment cacheHome ("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ (zarvek::platform::userCacheFolder(), "/home/engineer/.cache");
    }
    {
        const ScopedEnvironment cacheHome ("XDG_CACHE_HOME", "/srv/cache");
        EXPECT_EQ (zarvek::platform::userCacheFolder(), "/srv/cache");
    }
    {
        // Relative, so it is ignored just like an unset variable.
        const ScopedEnvironment cacheHome ("XDG_CACHE_HOME", "tmp");
        EXPECT_EQ (zarvek::platform::userCacheFolder(), "/home/engineer/.cache");
    }
}

TEST (UserApplicationDataFolderWithoutHome, FallsBackToThePasswordDatabase)
{
    const ScopedEnvironment configHome ("XDG_CONFIG_HOME", nullptr);
    const ScopedEnvironment home ("HOME", nullptr);

    const auto folder = zarvek::platform::userApplicationDataFolder();
    // An empty result is accepted, since a user may have no entry in the password database.
    if (! folder.empty())
    {
        EXPECT_EQ (folder.front(), '/');
        // "/.config" is 8 characters long, so this compares exactly the end of the path.
        EXPECT_EQ (folder.substr (folder.size() - 8), "/.config");
    }
}
} // namespace
