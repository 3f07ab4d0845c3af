#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zarvek::test
{
/** What can hold a session object's name instead of an object of this system's shared
    memory: any local user can put one at a free name. */
enum class Squatter
{
    readableObject,     ///< POSIX: an object of the user that others may read (never taken for the user's own)
    pipe,               ///< POSIX: a named pipe, whose plain open waits for a writer
    link,               ///< POSIX: a link to an object of the user that would fit (never to be followed)
    folder,             ///< POSIX: a folder
    anotherUsersObject, ///< POSIX: an object of another user, at the right size (made only as root)
    event               ///< Windows: an event (a section cannot take a name that another kind of object has)
};

/** The squatters this system has, the ones a test can make here (another user's object
    needs root). */
std::vector<Squatter> squattersOfThisSystem();

/** The squatter's name, for test names: letters only. */
const char* nameOf (Squatter squatter);

/** Test output names the squatter. */
inline void PrintTo (Squatter squatter, std::ostream* os) { *os << nameOf (squatter); }

/** A name held by a squatter, before any instance starts or after its name was removed under
    running instances; this system's shared memory cannot open it while it is held. On
    Windows an event (Wine maps a view of a small section up to its last page, so no section
    would do). Let go when released or destroyed: the name is free. */
class SquattedName
{
public:
    explicit SquattedName (const std::string& name, Squatter squatter = squattersOfThisSystem().front());
    ~SquattedName() { release(); }

    SquattedName (const SquattedName&) = delete;
    SquattedName& operator= (const SquattedName&) = delete;

    bool isHeld() const { return held; }
    void release();

private:
    std::string objectName;
    Squatter kind;
    void* handle = nullptr; ///< Windows: the event's handle
    bool held = false;
};
} // namespace zarvek::test
