#include "support/SquattedName.h"

#include "platform/SessionObjects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    constexpr off_t squatSize = 16;
    // Larger than any console segment: a link that was followed would lead to an object that fits.
    constexpr off_t fittingSize = 1 << 16;
    constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;
    // Readable by the group and others: the shared memory refuses an object anyone else could open.
    constexpr mode_t readableByOthers = ownerOnly | S_IRGRP | S_IROTH;
    // Anyone but root and the user running the tests.
    constexpr uid_t anotherUser = 65534;

    std::string pathOf (const std::string& objectName) { return platform::sessionObjectFolder + objectName; }
    std::string targetOf (const std::string& objectName) { return pathOf (objectName) + "-target"; }

    /** An object file at the path with the mode, owner and size given; the mode is set after
        creation because open applies the umask to it. */
    bool makeObject (const std::string& path, mode_t mode, off_t size, uid_t owner)
    {
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return false;
        const bool made = ::fchmod (fd, mode) == 0 && ::ftruncate (fd, size) == 0 && (owner == ::geteuid() || ::fchown (fd, owner, owner) == 0);
        ::close (fd);
        if (! made)
            ::unlink (path.c_str());
        return made;
    }

    bool take (const std::string& objectName, Squatter squatter)
    {
        const auto path = pathOf (objectName);
        switch (squatter)
        {
            case Squatter::readableObject: return makeObject (path, readableByOthers, squatSize, ::geteuid());
            case Squatter::pipe: return ::mkfifo (path.c_str(), ownerOnly) == 0;
            case Squatter::link:
                if (! makeObject (targetOf (objectName), ownerOnly, fittingSize, ::geteuid()))
                    return false;
                if (::symlink (targetOf (objectName).c_str(), path.c_str()) == 0)
                    return true;
                ::unlink (targetOf (objectName).c_str());
                return false;
            case Squatter::folder: return ::mkdir (path.c_str(), S_IRWXU) == 0;
            case Squatter::anotherUsersObject: return ::geteuid() == 0 && makeObject (path, ownerOnly, fittingSize, anotherUser);
            case Squatter::event: break;
        }
        return false;
    }
} // namespace

std::vector<Squatter> squattersOfThisSystem()
{
    std::vector<Squatter> squatters { Squatter::readableObject, Squatter::pipe, Squatter::link, Squatter::folder };
    if (::geteuid() == 0)
        squatters.push_back (Squatter::anotherUsersObject);
    return squatters;
}

const char* nameOf (Squatter squatter)
{
    switch (squatter)
    {
        case Squatter::readableObject: return "ReadableObject";
        case Squatter::pipe: return "Pipe";
        case Squatter::link: return "Link";
        case Squatter::folder: return "Folder";
        case Squatter::anotherUsersObject: return "AnotherUsersObject";
        case Squatter::event: return "Event";
    }
    return "";
}

SquattedName::SquattedName (const std::string& name, Squatter squatter)
    : objectName (platform::sessionObjectName (name)),
      kind (squatter)
{
    held = take (objectName, kind);
}

void SquattedName::release()
{
    if (! held)
        return;
    const auto path = pathOf (objectName);
    if (kind == Squatter::folder)
        ::rmdir (path.c_str());
    else
        ::unlink (path.c_str());
    if (kind == Squatter::link)
        ::unlink (targetOf (objectName).c_str());
    held = false;
}
} // namespace zarvek::test
