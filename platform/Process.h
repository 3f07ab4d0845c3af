#pragma once

#include <cstdint>

namespace zarvek::platform
{
/** The id of the calling process. */
std::uint32_t currentProcessId() noexcept;
} // namespace zarvek::platform
