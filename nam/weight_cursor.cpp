/*
 * Hands out weights one by one and words the shortage error.
 */
#include "nam/weight_cursor.h"

#include <stdexcept>

namespace nam
{
float WeightCursor::next()
{
    // Tested before reading, so an empty list throws at once.
    if (position == end)
        throw std::runtime_error (too_few_weights_message (provided()));
    return *position++;
}

std::string too_few_weights_message (size_t provided)
{
    return "Weight mismatch: provided " + std::to_string (provided) + " weights, but the model expects more.";
}
} // namespace nam
