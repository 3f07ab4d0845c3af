#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    constexpr int usualNameMaximum = 255;

    InstallResult resultOfErrno() { return errno == EEXIST ? InstallResult::targetExists : InstallResult::failed; }

    // Large enough that a preset is read in one or two calls.
    constexpr std::size_t readChunkBytes = 64 * 1024;

    /** Closes the descriptor when it goes. */
    struct OpenFile
    {
        explicit OpenFile (int descriptor) : fd (descriptor) {}
        ~OpenFile()
        {
            if (fd >= 0)
                ::close (fd);
        }
        OpenFile (const OpenFile&) = delete;
        OpenFile& operator= (const OpenFile&) = delete;

        const int fd;
    };

    /** Reads to the end, or to one byte past the limit; false on a read error. */
    bool readUpTo (int fd, std::size_t maximumBytes, std::string& contents)
    {
        char chunk[readChunkBytes];
        while (contents.size() <= maximumBytes)
        {
            const auto wanted = std::min (sizeof (chunk), maximumBytes + 1 - contents.size());
            const auto got = ::read (fd, chunk, wanted);
            if (got == 0)
                return true;
            if (got < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            contents.append (chunk, static_cast<std::size_t> (got));
        }
        return true;
    }

    /** For file systems without RENAME_NOREPLACE: a hard link fails on an existing name too. */
    InstallResult installByLink (const std::string& source, const std::string& target)
    {
        if (::link (source.c_str(), target.c_str()) != 0)
            return resultOfErrno();

        ::unlink (source.c_str());
        return InstallResult::installed;
    }
} // namespace

InstallResult installWithoutReplacing (const std::string& source, const std::string& target)
{
    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return InstallResult::installed;

    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return installByLink (source, target);

    return resultOfErrno();
}

bool isRegularFile (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

FileReadResult readRegularFile (const std::string& path, std::size_t maximumBytes, std::string& contents)
{
    contents.clear();

    // Looked at before opening: opening a device can itself do something.
    struct stat info {};
    if (::stat (path.c_str(), &info) != 0)
        return FileReadResult::failed;
    if (! S_ISREG (info.st_mode))
        return FileReadResult::notRegularFile;

    // Non-blocking, and looked at again once open: a pipe put in the file's place
    // meanwhile can hold neither the open nor the read.
    const OpenFile file (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0)
        return FileReadResult::failed;
    if (::fstat (file.fd, &info) != 0)
        return FileReadResult::failed;
    if (! S_ISREG (info.st_mode))
        return FileReadResult::notRegularFile;

    if (! readUpTo (file.fd, maximumBytes, contents))
    {
        contents.clear();
        return FileReadResult::failed;
    }
    if (contents.size() > maximumBytes)
    {
        contents.clear();
        return FileReadResult::tooLarge;
    }
    return FileReadResult::read;
}

int maximumFileNameBytes (const std::string& folder)
{
    std::error_code error;
    for (auto path = std::filesystem::path (folder); ! path.empty(); path = path.parent_path())
    {
        if (std::filesystem::is_directory (path, error))
        {
            const long limit = ::pathconf (path.c_str(), _PC_NAME_MAX);
            return limit > 0 ? static_cast<int> (std::min<long> (limit, usualNameMaximum)) : usualNameMaximum;
        }
        if (path == path.parent_path())
            break;
    }
    return usualNameMaximum;
}
} // namespace zarvek::platform
