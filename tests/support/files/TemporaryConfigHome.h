#pragma once

#include "support/processes/ScopedEnvironment.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zarvek::test
{
/** A fresh, empty home and configuration folder for one test, so nothing
    touches the real ~/.config. Removed with everything in it afterwards. */
class TemporaryConfigHome
{
public:
    TemporaryConfigHome()
        : root (makeRoot()),
          home ("HOME", root.c_str()),
          configHome ("XDG_CONFIG_HOME", (root / ".config").c_str())
    {
    }

    ~TemporaryConfigHome() { std::filesystem::remove_all (root); }

    /** The application-data folder as the plug-ins find it. */
    std::filesystem::path config() const { return root / ".config"; }

private:
    static std::filesystem::path makeRoot()
    {
        static int counter = 0;
        auto path = std::filesystem::temp_directory_path()
                    / ("zarvek-config-" + std::to_string (::getpid()) + "-" + std::to_string (++counter));
        std::filesystem::remove_all (path);
        std::filesystem::create_directories (path);
        return path;
    }

    std::filesystem::path root;
    ScopedEnvironment home, configHome;
};
} // namespace zarvek::test
