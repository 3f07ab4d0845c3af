/*
 * Holds the shape rules and the weight count that both convolution classes share, so that a model
 * can be checked and measured before its matrices are allocated.
 */
#include "nam/wavenet/conv_shape.h"

#include <stdexcept>
#include <string>

namespace nam
{
void check_grouped_shape (int in_channels, int out_channels, int groups, const char* who)
{
    if (in_channels < 0 || out_channels < 0)
        throw std::runtime_error (std::string (who) + ": channel counts must not be negative (" + std::to_string (in_channels) + " in, "
                                  + std::to_string (out_channels) + " out)");
    // This must precede the remainders below, which are undefined for a zero divisor. Zero
    // channels pass, as zero is divisible by any group count.
    if (groups < 1)
        throw std::runtime_error (std::string (who) + ": numGroups (" + std::to_string (groups) + ") must be >= 1");
    if (in_channels % groups != 0)
        throw std::runtime_error ("in_channels (" + std::to_string (in_channels) + ") must be divisible by numGroups (" + std::to_string (groups) + ")");
    if (out_channels % groups != 0)
        throw std::runtime_error ("out_channels (" + std::to_string (out_channels) + ") must be divisible by numGroups (" + std::to_string (groups) + ")");
}

std::int64_t grouped_weight_count (int in_channels, int out_channels, int kernel_size, bool bias, int groups)
{
    // The cast makes the products 64-bit. For 4 in, 6 out, 2 groups, kernel 3 and a bias, a group
    // has 3 x 2 = 6 weights per tap, giving 6 x 2 x 3 + 6 = 42.
    const std::int64_t per_group = static_cast<std::int64_t> (out_channels / groups) * (in_channels / groups);
    return per_group * groups * kernel_size + (bias ? out_channels : 0);
}
} // namespace nam
