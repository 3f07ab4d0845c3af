#pragma once

#include <algorithm>
#include <cmath>

namespace zarvek::bus
{
/** A quality choice's raw value as the slot index 0 (ECO) to 2 (HIGH): rounded
    to the nearest and limited; a value that is not a number gives ECO. */
inline int qualityIndex (float rawValue) noexcept
{
    if (! std::isfinite (rawValue))
        return 0;
    return static_cast<int> (std::clamp (std::lround (rawValue), 0L, 2L));
}
} // namespace zarvek::bus
