#include "platform/Clock.h"

#include <ctime>

namespace zarvek::platform
{
std::uint32_t systemMilliseconds() noexcept
{
    // CLOCK_MONOTONIC is shared by all processes and is a vDSO call: no syscall.
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t> (now.tv_sec) * 1000u
                  + static_cast<std::uint64_t> (now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t> (ms);
}
} // namespace zarvek::platform
