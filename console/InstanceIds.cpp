#include "console/InstanceIds.h"

#include "console/SegmentLayouts.h"
#include "platform/Process.h"

#include <chrono>
#include <random>

namespace zarvek::console
{
namespace
{
    /** One generator per thread, seeded from the system's entropy, the clock and
        the thread's own address, so that neither two threads nor two processes
        draw the same sequence. */
    std::mt19937_64& threadGenerator()
    {
        thread_local std::mt19937_64 generator = []
        {
            thread_local int anchor = 0;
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
            const auto address = static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&anchor));
            const auto low = [] (std::uint64_t v) { return static_cast<std::uint32_t> (v); };
            const auto high = [] (std::uint64_t v) { return static_cast<std::uint32_t> (v >> 32); };
            std::seed_seq seed { low (entropy), high (entropy), low (now), high (now), low (address), high (address),
                                 platform::currentProcessId() };
            return std::mt19937_64 (seed);
        }();
        return generator;
    }
} // namespace

std::uint64_t makeInstanceId()
{
    auto low = static_cast<std::uint32_t> (threadGenerator()());
    if (low == 0)
        low = 1;
    return (static_cast<std::uint64_t> (platform::currentProcessId()) << 32) | low;
}

std::uint64_t makeConsoleGroupId()
{
    const auto group = threadGenerator()();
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
    return platform::isProcessAlive (processId);
}

bool isOwnProcess (std::uint64_t id)
{
    return processIdOf (id) == platform::currentProcessId();
}

bool ownerProcessHasEnded (std::uint64_t owner)
{
    return owner != layout::freeOwner && owner != layout::claimingOwner && ! isOwnProcess (owner)
        && ! isProcessAlive (processIdOf (owner));
}
} // namespace zarvek::console
