#include "console/InstanceIds.h"

#include "console/SegmentLayouts.h"
#include "platform/Process.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <random>

namespace zarvek::console
{
namespace
{
    /** A seed for this process from the system's entropy, the clock and the process id,
        so that no two processes draw the same sequence. */
    std::uint64_t processSeed()
    {
        std::uint64_t entropy = 0;
        try
        {
            std::random_device device;
            entropy = (static_cast<std::uint64_t> (device()) << 32) ^ device();
        }
        catch (...)
        {
        }

        const auto now = static_cast<std::uint64_t> (std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const auto low = [] (std::uint64_t v) { return static_cast<std::uint32_t> (v); };
        const auto high = [] (std::uint64_t v) { return static_cast<std::uint32_t> (v >> 32); };
        std::seed_seq seed { low (entropy), high (entropy), low (now), high (now), platform::currentProcessId() };
        std::uint32_t words[2] {};
        seed.generate (std::begin (words), std::end (words));
        return (static_cast<std::uint64_t> (words[0]) << 32) | words[1];
    }

    /** 64 random bits from one sequence for the whole process (SplitMix64: a counter
        scattered by a mixing function that maps distinct counts to distinct values), so
        that no two draws of a process repeat, on any thread. Lock-free and without
        thread-local storage, which the loader would allocate on a thread's first touch
        of any of the module's (an audio thread's included). */
    std::uint64_t nextRandom()
    {
        static const std::uint64_t seed = processSeed();
        static std::atomic<std::uint64_t> draws { 0 };
        // SplitMix64's step (2^64 over the golden ratio) and mixing constants.
        constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ull;

        auto z = seed + golden * (draws.fetch_add (1, std::memory_order_relaxed) + 1);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
} // namespace

std::uint64_t makeInstanceId()
{
    auto low = static_cast<std::uint32_t> (nextRandom());
    if (low == 0)
        low = 1;
    return (static_cast<std::uint64_t> (platform::sessionProcessId()) << 32) | low;
}

std::uint64_t makeConsoleGroupId()
{
    const auto group = nextRandom();
    return (group == 0 || group == layout::claimingOwner) ? 1 : group;
}

std::string consoleGroupText (std::uint64_t group)
{
    constexpr const char* digits = "0123456789abcdef";
    constexpr int bitsPerDigit = 4;
    std::string text;
    do
    {
        text.insert (text.begin(), digits[group & 0xf]);
        group >>= bitsPerDigit;
    } while (group != 0);
    return text;
}

std::optional<std::uint64_t> parseConsoleGroupText (std::string_view text)
{
    constexpr std::size_t maximumDigits = 16;
    if (text.empty() || text.size() > maximumDigits)
        return std::nullopt;

    std::uint64_t group = 0;
    for (const char c : text)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        group = (group << 4) | static_cast<std::uint64_t> (digit);
    }
    return group;
}

bool isProcessAlive (std::uint32_t processId)
{
    return platform::isSessionProcessAlive (processId);
}

bool isOwnProcess (std::uint64_t id)
{
    return processIdOf (id) == platform::sessionProcessId();
}

bool ownerProcessHasEnded (std::uint64_t owner)
{
    return owner != layout::freeOwner && owner != layout::claimingOwner && ! isOwnProcess (owner)
        && ! isProcessAlive (processIdOf (owner));
}
} // namespace zarvek::console
