#pragma once

#include <cstddef>
#include <vector>

namespace zarvek
{
/** A fixed delay per channel on a power-of-two ring: what juce's DelayLine
    gives with linear interpolation (or none, for a whole delay), sample for
    sample, without its per-sample modulo. Each sample is written before the
    delayed one is read, so a delay of 0 passes the input through. */
class RingDelay
{
public:
    /** Allocates. Silent, delay 0. */
    void prepare (int numChannels, int maximumDelay);

    /** Limited to 0..the prepared maximum. */
    void setDelay (float samples) noexcept;
    float getDelay() const noexcept { return delay; }

    /** Silence in every channel. */
    void reset() noexcept;

    /** Pushes one sample of a channel and returns the delayed one. */
    float processSample (int channel, float input) noexcept
    {
        auto& line = channels[static_cast<std::size_t> (channel)];
        ring[line.offset + (line.writePosition & mask)] = input;
        const float later = ring[line.offset + ((line.writePosition - wholeDelay) & mask)];
        float result = later;
        if (fraction != 0.0f)
        {
            const float earlier = ring[line.offset + ((line.writePosition - wholeDelay - 1) & mask)];
            result = later + fraction * (earlier - later);
        }
        ++line.writePosition;
        return result;
    }

    /** Delays count samples of a channel; input and output may be the same. */
    void process (int channel, const float* input, float* output, int count) noexcept;

private:
    struct Line
    {
        std::size_t offset = 0;
        unsigned writePosition = 0;
    };

    std::vector<float> ring;
    std::vector<Line> channels;
    unsigned mask = 0;
    unsigned wholeDelay = 0;
    int maximumDelay = 0;
    float delay = 0.0f;
    float fraction = 0.0f;
};
} // namespace zarvek
