#pragma once

#include <cstdint>

namespace zarvek::platform
{
/** The id of the calling process. */
std::uint32_t currentProcessId() noexcept;

/** Whether the process with this id still runs. A process that has ended but
    not yet been waited for (a zombie) counts as gone, as does an id that can
    name no process; when the answer cannot be known the process counts as alive,
    so that nothing of a living process is ever taken away. Makes system calls:
    never call it on the audio thread. */
bool isProcessAlive (std::uint32_t processId) noexcept;
} // namespace zarvek::platform
