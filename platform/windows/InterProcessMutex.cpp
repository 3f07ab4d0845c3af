/*
 * Opens the lock under the session-wide name that sessionObjectName makes of the caller's.
 */
#include "platform/InterProcessMutex.h"

#include "platform/SessionObjects.h"

namespace zarvek::platform
{
InterProcessMutex::InterProcessMutex (std::string_view name)
    : lock (sessionObjectName (name))
{
}
} // namespace zarvek::platform
