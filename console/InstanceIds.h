#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvek::console
{
/** The creating process's session process id (see platform::sessionProcessId: the
    process id on Windows) in the high half and 32 random bits (never 0) in the low
    half: never 0 and never all ones. Each owner of console data draws its own. */
std::uint64_t makeInstanceId();

/** 64 random bits; never 0 (no console) and never all ones. */
std::uint64_t makeConsoleGroupId();

/** A console group id as a saved state carries it: lower-case hexadecimal, most
    significant digit first, no leading zeros, "0" for 0. */
std::string consoleGroupText (std::uint64_t group);

/** Reads a saved console group id: 1 to 16 hexadecimal digits of either case.
    Any other text (empty, signs, blanks, other characters, too long) is no id:
    a damaged text must never join some other console. */
std::optional<std::uint64_t> parseConsoleGroupText (std::string_view text);

/** The session process that made an id. */
constexpr std::uint32_t processIdOf (std::uint64_t id) noexcept { return static_cast<std::uint32_t> (id >> 32); }

/** Whether the session process still runs (see platform::isSessionProcessAlive); never
    on the audio thread. */
bool isProcessAlive (std::uint32_t processId);

/** An owner whose id was made in this process: alive by definition. */
bool isOwnProcess (std::uint64_t id);

/** Owner words that a reaper or lister may test for a dead process: not free,
    not being claimed, and not this process's. */
bool ownerProcessHasEnded (std::uint64_t owner);
} // namespace zarvek::console
