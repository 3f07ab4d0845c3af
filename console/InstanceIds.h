#pragma once

#include <cstdint>

namespace zarvek::console
{
/** The creating process's id in the high half and 32 random bits (never 0) in
    the low half: never 0 and never all ones. Each owner of console data draws
    its own. */
std::uint64_t makeInstanceId();

/** 64 random bits; never 0 (no console) and never all ones. */
std::uint64_t makeConsoleGroupId();

/** The process that made an id. */
constexpr std::uint32_t processIdOf (std::uint64_t id) noexcept { return static_cast<std::uint32_t> (id >> 32); }

/** Whether the process still runs (see platform::isProcessAlive); never on the audio thread. */
bool isProcessAlive (std::uint32_t processId);

/** An owner whose id was made in this process: alive by definition. */
bool isOwnProcess (std::uint64_t id);

/** Owner words that a reaper or lister may test for a dead process: not free,
    not being claimed, and not this process's. */
bool ownerProcessHasEnded (std::uint64_t owner);
} // namespace zarvek::console
