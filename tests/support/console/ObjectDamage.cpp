/*
 * Removes, resizes, measures or holds POSIX shared memory objects by name. Each call opens the
 * object anew through the same name translation, so it needs no handle from the code that uses the
 * object.
 */
#include "support/console/ObjectDamage.h"

#include "platform/SessionObjects.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvek::test
{
namespace
{
    constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;
    // Where the shared memory's users hold their lock on an object.
    constexpr off_t userByte = 0;

    std::string systemName (const std::string& name) { return platform::sessionObjectName (name); }
} // namespace

bool removeObjectName (const std::string& name)
{
    return ::shm_unlink (systemName (name).c_str()) == 0;
}

bool resizeObject (const std::string& name, std::size_t bytes)
{
    const int fd = ::shm_open (systemName (name).c_str(), O_RDWR, 0);
    if (fd < 0)
        return false;
    const bool resized = ::ftruncate (fd, static_cast<off_t> (bytes)) == 0;
    ::close (fd);
    return resized;
}

long long objectSize (const std::string& name)
{
    const int fd = ::shm_open (systemName (name).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool found = ::fstat (fd, &info) == 0;
    ::close (fd);
    return found ? static_cast<long long> (info.st_size) : -1;
}

// An object that exists already is resized too. Any failed step returns early with mapped still
// null, which isHolding reports; the descriptor, if opened, stays until release.
ForeignUser::ForeignUser (const std::string& name, std::size_t bytes)
    : length (bytes)
{
    fd = ::shm_open (systemName (name).c_str(), O_RDWR | O_CREAT, ownerOnly);
    if (fd < 0 || ::ftruncate (fd, static_cast<off_t> (bytes)) != 0)
        return;

    // Zeroed because open file description locks require l_pid to be 0.
    struct flock userLock {};
    userLock.l_type = F_RDLCK;
    userLock.l_whence = SEEK_SET;
    userLock.l_start = userByte;
    userLock.l_len = 1;
    // The lock belongs to this open of the object, not to the process, so it counts beside other
    // opens in the same test program.
    if (::fcntl (fd, F_OFD_SETLK, &userLock) != 0)
        return;

    if (void* address = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); address != MAP_FAILED)
        mapped = address;
}

void ForeignUser::release()
{
    if (mapped != nullptr)
        ::munmap (mapped, length);
    if (fd >= 0)
        ::close (fd);
    // Resetting both lets the destructor call release again without harm.
    mapped = nullptr;
    fd = -1;
}
} // namespace zarvek::test
