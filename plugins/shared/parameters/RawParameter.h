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

/** A switch parameter is on above half way. */
inline bool isRawParameterOn (const std::atomic<float>* value) noexcept
{
    constexpr float halfWay = 0.5f;
    return readRawParameter (value) > halfWay;
}
} // namespace zarvek
