/*
 * Checks that a scoped counter sees the allocations and frees of its own thread and of no other,
 * through the C and C++ allocator functions and the loader's thread-local storage. The tests open
 * a count, make a known number of allocator calls and compare. Results from other threads go into
 * variables that start at -1 and are read after the join, so a count that was never taken cannot
 * pass for zero.
 */
#include "tools/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using zarvek::allocation::ScopedCount;

void* volatile escape = nullptr; // keeps allocations from being optimised away

TEST (AllocationCounter, CountsOnlyTheCallingThread)
{
    std::atomic<bool> go { false };
    std::int64_t theirAllocations = -1, theirFrees = -1;
    std::thread other ([&]
                       {
                           // Holds the worker back until the main thread's count is open, so its
                           // ten pairs fall inside that count's lifetime and would show there if
                           // threads were mixed up.
                           while (! go.load())
                               std::this_thread::yield();
                           const ScopedCount count;
                           for (int i = 0; i < 10; ++i)
                           {
                               escape = new int (i);
                               delete static_cast<int*> (escape);
                           }
                           theirAllocations = count.allocations();
                           theirFrees = count.frees();
                       });

    // Opened after the thread is constructed, because starting a std::thread can itself allocate
    // on the calling thread.
    const ScopedCount count;
    // Lives past the checks below, which is why no free is expected.
    auto mine = std::make_unique<int> (1);
    go = true;
    other.join();

    EXPECT_EQ (count.allocations(), 1);
    EXPECT_EQ (count.frees(), 0);
    EXPECT_EQ (theirAllocations, 10);
    EXPECT_EQ (theirFrees, 10);
}

TEST (AllocationCounter, CountsEveryAllocatorFunction)
{
    struct Case
    {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so calling it adds no
        // allocation of its own.
        void (*run)();
        std::int64_t allocations, frees;
    };
    // A realloc counts as one allocation and one free, so with the malloc before it and the free
    // after it the case gives 2 and 2. The vector grows through capacities 1, 2 and 4 for its
    // three elements, hence 3 and 3.
    const std::vector<Case> cases {
        { "malloc and free", [] { escape = std::malloc (8); std::free (escape); }, 1, 1 },
        { "calloc", [] { escape = std::calloc (4, 8); std::free (escape); }, 1, 1 },
        { "realloc of a block", [] { escape = std::malloc (8); escape = std::realloc (escape, 4096); std::free (escape); }, 2, 2 },
        { "aligned_alloc", [] { escape = std::aligned_alloc (64, 128); std::free (escape); }, 1, 1 },
        { "new and delete", [] { escape = new double (1.0); delete static_cast<double*> (escape); }, 1, 1 },
        { "array new", [] { escape = new float[100]; delete[] static_cast<float*> (escape); }, 1, 1 },
        { "over-aligned new", [] { struct alignas (128) Wide { float x; }; escape = new Wide; delete static_cast<Wide*> (escape); }, 1, 1 },
        { "a growing vector", [] { std::vector<int> v; for (int i = 0; i < 3; ++i) v.push_back (i); escape = v.data(); }, 3, 3 },
        { "free of nothing", [] { std::free (nullptr); }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const ScopedCount count;
        c.run();
        EXPECT_EQ (count.allocations(), c.allocations) << c.what;
        EXPECT_EQ (count.frees(), c.frees) << c.what;
    }
}
/** A module loaded at run time gets its thread-local block from the loader on a thread's
    first touch, through the allocator: counted, as a plug-in's first touch on an audio
    thread must be. Once only. */
TEST (AllocationCounter, CountsTheLoadersThreadLocalBlockForALoadedModule)
{
    void* module = ::dlopen (ZARVEK_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << ::dlerror();
    const auto touch = reinterpret_cast<int (*)()> (::dlsym (module, "touchThreadLocal"));
    ASSERT_NE (touch, nullptr);

    std::int64_t first = -1, again = -1;
    // The block is made once per thread, so the first touch needs a thread that has not run the
    // module's code before.
    std::thread fresh ([&]
                       {
                           {
                               const ScopedCount count;
                               touch();
                               first = count.allocations();
                           }
                           const ScopedCount count;
                           touch();
                           again = count.allocations();
                       });
    // The thread must have finished with the module's code and storage before the module is
    // unloaded.
    fresh.join();
    ::dlclose (module);

    EXPECT_EQ (first, 1);
    EXPECT_EQ (again, 0);
}
} // namespace
