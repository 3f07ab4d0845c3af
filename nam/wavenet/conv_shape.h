#pragma once

#include <cstdint>

namespace nam
{
/** Throws unless `groups` is positive and divides both channel counts, and no count is
    negative. `who` opens the messages that have no fixed text. */
void check_grouped_shape (int in_channels, int out_channels, int groups, const char* who);

/** Weights a grouped convolution reads: its block-diagonal taps, then its bias. */
std::int64_t grouped_weight_count (int in_channels, int out_channels, int kernel_size, bool bias, int groups);
} // namespace nam
