#pragma once

#include <string>

namespace zarvek::test
{
/** An object held under a session object's name, as a stray process may hold one before
    any instance starts, which this system's shared memory cannot open while it is held:
    on Windows an event (a section cannot take a name that another kind of object has;
    Wine maps a view of a small section up to its last page), on POSIX systems an object
    that others may read (never taken for one of this user's own). Let go when released
    or destroyed: the name is free. */
class SquattedName
{
public:
    explicit SquattedName (const std::string& name);
    ~SquattedName() { release(); }

    SquattedName (const SquattedName&) = delete;
    SquattedName& operator= (const SquattedName&) = delete;

    bool isHeld() const { return held; }
    void release();

private:
    std::string objectName;
    void* handle = nullptr; ///< Windows: the event's handle
    bool held = false;
};
} // namespace zarvek::test
