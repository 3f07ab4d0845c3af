#include "platform/Clock.h"

#include <windows.h>

namespace zarvek::platform
{
std::uint32_t systemMilliseconds() noexcept
{
    // The multimedia timer: one count for every process of the machine, read without a kernel call.
    return static_cast<std::uint32_t> (::timeGetTime());
}
} // namespace zarvek::platform
