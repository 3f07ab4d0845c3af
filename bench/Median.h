#pragma once

#include <algorithm>
#include <vector>

namespace zarvek::bench
{
/** The middle value: a machine shared with other work slows some blocks,
    rarely the middle ones. 0 for no values. */
inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

/** The value a fraction (0..1) of the way through the sorted values; 0 for no values. */
inline double quantile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t> (fraction * static_cast<double> (values.size() - 1));
    std::nth_element (values.begin(), at, values.end());
    return *at;
}

/** The median and the quartiles of a measure over the blocks. */
struct Spread
{
    double median = 0.0, lowQuartile = 0.0, highQuartile = 0.0;
};

inline Spread spreadOf (const std::vector<double>& values)
{
    return { median (values), quantile (values, 0.25), quantile (values, 0.75) };
}
} // namespace zarvek::bench
