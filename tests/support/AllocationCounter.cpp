/*
 * Replaces the C allocation functions and the C++ operators new and delete of the program it is
 * linked into, so that each thread's heap allocations are counted. The operators new reach malloc
 * or aligned_alloc below, which add one to the thread's counter and forward to glibc. Since the
 * memory is glibc's own, free needs no replacement. The counter only goes up, so callers compare
 * two readings.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own allocator entry points: the counting malloc family below forwards to them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

namespace
{
// Being thread-local, it needs no lock or atomic. Its constant start value means that no
// initialisation code has to run when malloc first touches it.
thread_local std::int64_t allocationCount = 0;

void* allocate (std::size_t size)
{
    // malloc may answer a size of 0 with null, which would look like a failure here, while
    // operator new has to return a real pointer. Hence at least one byte is asked for.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // With an alignment of 16, a size of 20 becomes (20 + 15) / 16 * 16 = 32. A size of 0 stays 0
    // and is then replaced by one whole alignment.
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

std::int64_t zarvek::test::allocationsOnThisThread() noexcept { return allocationCount; }

// The C allocation functions are replaced too, so that allocations made with
// malloc directly (JUCE's HeapBlock, for one) are counted; every operator new
// above ends up here, counted once.
extern "C" void* malloc (std::size_t size)
{
    ++allocationCount;
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    ++allocationCount;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    // Counts as one allocation whether the block grows in place or moves.
    ++allocationCount;
    return __libc_realloc (p, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size)
{
    ++allocationCount;
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    ++allocationCount;
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // The request is counted before its outcome is known. On failure the error is returned and
    // *result stays untouched.
    ++allocationCount;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form reports failure as null, so the bad_alloc thrown by allocate must not leave
    // this noexcept function.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Plain and aligned blocks alike come from glibc's allocator, so free takes them all and the size
// and alignment can be ignored.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
