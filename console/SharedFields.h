#pragma once

#include <cstdint>
#include <cstring>

/** Access to naturally aligned fields of shared memory that other threads and
    processes touch at the same time. Every access is atomic, so a reader never
    sees half a value; exchanges and compare-and-swaps are full barriers, loads
    acquire and stores release. Lock-free and free of system calls: usable on
    the audio thread. */
namespace zarvek::console::shared
{
template <typename T>
inline T* at (std::uint8_t* base, std::size_t offset) noexcept
{
    return reinterpret_cast<T*> (base + offset);
}

template <typename T>
inline T load (const std::uint8_t* base, std::size_t offset) noexcept
{
    return __atomic_load_n (reinterpret_cast<const T*> (base + offset), __ATOMIC_ACQUIRE);
}

template <typename T>
inline void store (std::uint8_t* base, std::size_t offset, T value) noexcept
{
    __atomic_store_n (at<T> (base, offset), value, __ATOMIC_RELEASE);
}

template <typename T>
inline T exchange (std::uint8_t* base, std::size_t offset, T value) noexcept
{
    return __atomic_exchange_n (at<T> (base, offset), value, __ATOMIC_SEQ_CST);
}

/** True when the field held expected and now holds desired. */
template <typename T>
inline bool compareExchange (std::uint8_t* base, std::size_t offset, T expected, T desired) noexcept
{
    return __atomic_compare_exchange_n (at<T> (base, offset), &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

inline std::uint64_t load64 (const std::uint8_t* base, std::size_t offset) noexcept { return load<std::uint64_t> (base, offset); }
inline std::uint32_t load32 (const std::uint8_t* base, std::size_t offset) noexcept { return load<std::uint32_t> (base, offset); }
inline std::int32_t loadInt (const std::uint8_t* base, std::size_t offset) noexcept { return load<std::int32_t> (base, offset); }
inline std::uint8_t load8 (const std::uint8_t* base, std::size_t offset) noexcept { return load<std::uint8_t> (base, offset); }

inline float loadFloat (const std::uint8_t* base, std::size_t offset) noexcept
{
    const auto bits = load32 (base, offset);
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

inline std::uint32_t floatBits (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline void storeFloat (std::uint8_t* base, std::size_t offset, float value) noexcept
{
    store<std::uint32_t> (base, offset, floatBits (value));
}

inline void exchangeFloat (std::uint8_t* base, std::size_t offset, float value) noexcept
{
    exchange<std::uint32_t> (base, offset, floatBits (value));
}
} // namespace zarvek::console::shared
