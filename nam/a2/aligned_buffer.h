#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace nam
{
/** Allocates on cache-line boundaries, so that frames of eight floats never straddle
    two lines in the vector kernels. */
template <typename T>
struct CacheAlignedAllocator
{
    using value_type = T;
    static constexpr std::size_t alignment = 64;

    CacheAlignedAllocator() = default;
    template <typename U>
    CacheAlignedAllocator (const CacheAlignedAllocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t count) { return static_cast<T*> (::operator new (count * sizeof (T), std::align_val_t (alignment))); }
    void deallocate (T* pointer, std::size_t) noexcept { ::operator delete (pointer, std::align_val_t (alignment)); }

    template <typename U>
    bool operator== (const CacheAlignedAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const CacheAlignedAllocator<U>&) const noexcept
    {
        return false;
    }
};

using AlignedFloats = std::vector<float, CacheAlignedAllocator<float>>;
} // namespace nam
