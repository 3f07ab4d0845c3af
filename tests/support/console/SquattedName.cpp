#include "support/console/SquattedName.h"

#include "platform/SessionObjects.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    constexpr off_t squatSize = 16;
    // Readable by the group and others: the shared memory refuses an object anyone else could open.
    constexpr mode_t readableByOthers = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
} // namespace

SquattedName::SquattedName (const std::string& name)
    : objectName (platform::sessionObjectName (name))
{
    const int fd = ::shm_open (objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, readableByOthers);
    if (fd < 0)
        return;

    // The mode given to shm_open passes through the process's umask.
    held = ::fchmod (fd, readableByOthers) == 0 && ::ftruncate (fd, squatSize) == 0;
    ::close (fd);
    if (! held)
        ::shm_unlink (objectName.c_str());
}

void SquattedName::release()
{
    if (held)
        ::shm_unlink (objectName.c_str());
    held = false;
}
} // namespace zarvek::test
