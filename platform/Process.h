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

/** The id by which the processes of this user's session tell each other alive: never 0 for
    a process that has one, and no two living processes share one.

    On Windows it is the process id, which every process of the session sees alike. On
    POSIX systems a process id means nothing to a process in another PID namespace (a
    sandboxed host's) that shares the session's shared memory: there the id is drawn at
    random on first use (1 to 2^31 - 1), and the process holds a lock on the id's byte of the user's lock
    file (an open-file-description lock, which the system drops when the process ends) for
    as long as it lives. A child forked without a new program draws its own. 0 when no id
    can be had now (the lock file cannot be opened): the process can then take part in
    nothing shared, and asks again later. Makes system calls the first time. */
std::uint32_t sessionProcessId() noexcept;

/** Whether the session process with this id still runs (the calling one included). An id
    that names none (0, above 2^31 - 1) is gone; when the answer cannot be known the
    process counts as alive. Makes system calls: never on the audio thread. */
bool isSessionProcessAlive (std::uint32_t id) noexcept;

/** Housekeeping, about once a second. POSIX: when the lock file's name was removed or given
    to another file, this process's mark moves to the file the name leads to now, where
    the others look for it. Nothing to do on Windows. */
void keepSessionMark() noexcept;
} // namespace zarvek::platform
