#pragma once

#include <cstdint>

namespace zarvek::test
{
/** Ids here are session process ids (see platform::sessionProcessId), which console
    owner ids carry: the process id on Windows, a drawn id on POSIX systems. */

/** The id of a process that has ended and been waited for. */
std::uint32_t endedProcessId();

/** A child that has ended but is not yet waited for (a zombie; on Windows, one whose
    handle is still open) while this lives. */
class ZombieProcess
{
public:
    ZombieProcess();
    ~ZombieProcess();

    ZombieProcess (const ZombieProcess&) = delete;
    ZombieProcess& operator= (const ZombieProcess&) = delete;

    std::uint32_t id() const { return childId; }

private:
    std::uint32_t childId = 0;
    std::uint32_t processId = 0; ///< POSIX: the process to wait for at the end
    void* handle = nullptr; ///< Windows: the open process handle that keeps the ended process known
};

/** The id of another process that runs as long as this test program: a child started
    on first use and ended with the program (on Windows a halted one). */
std::uint32_t livingProcessId();

/** An id made for a slot owner in the given process. */
constexpr std::uint64_t ownerIdIn (std::uint32_t processId, std::uint32_t low = 1)
{
    return (static_cast<std::uint64_t> (processId) << 32) | low;
}
} // namespace zarvek::test
