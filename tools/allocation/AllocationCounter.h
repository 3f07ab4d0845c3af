#pragma once

#include <cstdint>

namespace zarvek::allocation
{
/** Heap allocations and frees made by one thread. */
struct Counts
{
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
};

/** What the calling thread has allocated and freed so far: every form of operator new
    and delete and the C allocation functions. Counted by the program that links
    zarvek_allocation_counter, which replaces the allocator functions of its process
    (under AddressSanitizer it installs the sanitizer's allocation hooks; on Windows
    it hooks the heap imports of the program and of the plug-in modules it loads). */
Counts countsOnThisThread() noexcept;

/** The calling thread's allocations and frees from construction on, e.g. around a
    processBlock call: other threads (message thread, timers) do not count. */
class ScopedCount
{
public:
    ScopedCount() noexcept : start (countsOnThisThread()) {}

    std::int64_t allocations() const noexcept { return countsOnThisThread().allocations - start.allocations; }
    std::int64_t frees() const noexcept { return countsOnThisThread().frees - start.frees; }
    /** Allocations and frees together: what the audio thread must never do. */
    std::int64_t count() const noexcept { return allocations() + frees(); }

private:
    Counts start;
};
} // namespace zarvek::allocation
