#pragma once

#include <cstdint>

namespace zarvek::platform
{
/** System-wide millisecond counter, the same in every process of this machine.

    It wraps around after 2^32 ms (about 49.7 days) like the counter heartbeats
    are compared against, so differences must be taken in unsigned 32-bit
    arithmetic. Never goes backwards; safe to call on the audio thread. */
std::uint32_t systemMilliseconds() noexcept;
} // namespace zarvek::platform
