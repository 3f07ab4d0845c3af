/*
 * Lays the channels out as equal power-of-two stretches of one shared ring, and splits the delay
 * into whole samples and a fraction for processSample to read with.
 */
#include "RingDelay.h"

#include <algorithm>
#include <cmath>

namespace zarvek
{
void RingDelay::prepare (int numChannels, int newMaximumDelay)
{
    maximumDelay = std::max (0, newMaximumDelay);
    // The interpolated read reaches one sample past the delay.
    const auto needed = static_cast<unsigned> (maximumDelay) + 2;
    // A maximum of 5 needs 7 samples, so size becomes 8 and mask 7; unsigned positions that wrap
    // below 0 still land inside the channel's stretch.
    unsigned size = 1;
    while (size < needed)
        size <<= 1;
    mask = size - 1;

    channels.assign (static_cast<std::size_t> (std::max (1, numChannels)), {});
    ring.assign (channels.size() * size, 0.0f);
    for (std::size_t c = 0; c < channels.size(); ++c)
        channels[c].offset = c * size;
    setDelay (0.0f);
}

void RingDelay::setDelay (float samples) noexcept
{
    delay = std::clamp (samples, 0.0f, static_cast<float> (maximumDelay));
    // A delay of 2.25 gives whole 2 and fraction 0.25.
    const float whole = std::floor (delay);
    wholeDelay = static_cast<unsigned> (whole);
    fraction = delay - whole;
}

void RingDelay::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    for (auto& line : channels)
        line.writePosition = 0;
}

void RingDelay::process (int channel, const float* input, float* output, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        output[i] = processSample (channel, input[i]);
}
} // namespace zarvek
