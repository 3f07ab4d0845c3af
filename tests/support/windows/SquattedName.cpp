/*
 * Occupies a session object's name with a Windows event until it is released. The constructor
 * tries to claim the name, and held tells whether it did.
 */
#include "support/SquattedName.h"

#include "platform/SessionObjects.h"

#include <windows.h>

namespace zarvek::test
{
namespace
{
    std::wstring wide (const std::string& text)
    {
        // A length of -1 includes the terminator, which the resize drops: "abc" measures 4 and
        // ends as 3. A failed conversion measures 0 and stays empty.
        const int length = ::MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
        std::wstring result (static_cast<std::size_t> (length), L'\0');
        ::MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, result.data(), length);
        result.resize (static_cast<std::size_t> (length > 0 ? length - 1 : 0));
        return result;
    }
} // namespace

std::vector<Squatter> squattersOfThisSystem()
{
    return { Squatter::event };
}

const char* nameOf (Squatter)
{
    return "Event";
}

SquattedName::SquattedName (const std::string& name, Squatter squatter)
    : objectName (platform::sessionObjectName (name)),
      kind (squatter)
{
    handle = ::CreateEventW (nullptr, TRUE, FALSE, wide (objectName).c_str());
    // An event the name already had is someone else's: not held here.
    held = handle != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
    // Creating an event under a taken name opens the existing one. Keeping that handle would keep
    // the other owner's event alive.
    if (! held && handle != nullptr)
    {
        ::CloseHandle (handle);
        handle = nullptr;
    }
}

void SquattedName::release()
{
    if (handle != nullptr)
        ::CloseHandle (handle);
    handle = nullptr;
    held = false;
}
} // namespace zarvek::test
