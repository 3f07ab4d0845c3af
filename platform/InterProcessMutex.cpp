/*
 * Builds the named mutex on a KeyedLock, whose "mutex " prefix keeps its key apart from lifetime
 * keys.
 */
#include "platform/InterProcessMutex.h"

#include "platform/SessionObjects.h"

#include <string>

namespace zarvek::platform
{
InterProcessMutex::InterProcessMutex (std::string_view name)
    : lock ("mutex " + sessionObjectName (name))
{
}
} // namespace zarvek::platform
