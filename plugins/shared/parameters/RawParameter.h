#pragma once

#include <atomic>
#include <cmath>

namespace zarvek
{
/** A parameter's plain value straight from the parameter state's atomic: no lock,
    so any thread may read it. A missing parameter, or a value that is no finite
    number, reads as 0. */
inline float readRawParameter (const std::atomic<float>* value) noexcept
{
    if (value == nullptr)
        return 0.0f;
    const float v = value->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

/** A choice's index from the parameter state's atomic: its plain value limited to
    0..last and rounded half to even (its steps are whole numbers; limited first, so
    that no value is too large for an int). */
inline int readRawChoice (const std::atomic<float>* value, int last) noexcept
{
    const float v = readRawParameter (value);
    const float limited = v < 0.0f ? 0.0f : (v > static_cast<float> (last) ? static_cast<float> (last) : v);
    return static_cast<int> (std::nearbyint (limited));
}

/** A switch parameter is on above half way. */
inline bool isRawParameterOn (const std::atomic<float>* value) noexcept
{
    constexpr float halfWay = 0.5f;
    return readRawParameter (value) > halfWay;
}
} // namespace zarvek
