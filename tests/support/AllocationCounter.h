#pragma once

#include <cstdint>

namespace zarvek::test
{
/** Heap allocations (every form of operator new) made so far by the calling
    thread. Linking zarvek_allocation_counter replaces the global operator new
    of the test program to count them. */
std::int64_t allocationsOnThisThread() noexcept;

/** Counts the calling thread's allocations from construction on, e.g. around
    a processBlock call: other threads (message thread, timers) do not count. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept : start (allocationsOnThisThread()) {}

    std::int64_t count() const noexcept { return allocationsOnThisThread() - start; }

private:
    std::int64_t start;
};
} // namespace zarvek::test
