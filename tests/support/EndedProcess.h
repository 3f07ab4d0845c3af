#pragma once

#include <cstdint>
#include <sys/types.h>

namespace zarvek::test
{
/** The id of a process that has ended and been waited for. */
std::uint32_t endedProcessId();

/** A child that has ended but is not yet waited for (a zombie) while this lives. */
class ZombieProcess
{
public:
    ZombieProcess();
    ~ZombieProcess();

    ZombieProcess (const ZombieProcess&) = delete;
    ZombieProcess& operator= (const ZombieProcess&) = delete;

    std::uint32_t id() const { return static_cast<std::uint32_t> (child); }

private:
    pid_t child = -1;
};

/** An id made for a slot owner in the given process. */
constexpr std::uint64_t ownerIdIn (std::uint32_t processId, std::uint32_t low = 1)
{
    return (static_cast<std::uint64_t> (processId) << 32) | low;
}
} // namespace zarvek::test
