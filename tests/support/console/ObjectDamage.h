#pragma once

#include <cstddef>
#include <string>

namespace zarvek::test
{
/** Damage done to a session object through its name, as another process of the user could,
    without taking part in what the object is for. POSIX systems only: a Windows section
    can be neither removed nor resized while it is open. Names are given as the system's
    shared memory takes them (platform::SharedMemory::open). */

/** Removes the name: whoever has the object mapped keeps it, the next opener makes another. */
bool removeObjectName (const std::string& name);

/** Sets the object to that many bytes, shorter or longer. */
bool resizeObject (const std::string& name, std::size_t bytes);

/** The object's size in bytes; -1 when the name leads nowhere. */
long long objectSize (const std::string& name);

/** An object of the name taken part in as a user takes part (mapped, with the user's
    lock), at a size of its own, made when missing: as a process with another idea of
    the object would hold it. It lets go when released or destroyed and leaves the object
    behind. */
class ForeignUser
{
public:
    ForeignUser (const std::string& name, std::size_t bytes);
    ~ForeignUser() { release(); }

    ForeignUser (const ForeignUser&) = delete;
    ForeignUser& operator= (const ForeignUser&) = delete;

    bool isHolding() const { return mapped != nullptr; }
    void release();

private:
    std::size_t length;
    int fd = -1;
    void* mapped = nullptr;
};
} // namespace zarvek::test
