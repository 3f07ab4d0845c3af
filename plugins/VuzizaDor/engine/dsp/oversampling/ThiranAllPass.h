#pragma once

#include <algorithm>
#include <iterator>

namespace zarvek::bus
{
/** A first-order Thiran all-pass delaying by d samples, d in 0.618..1.618
    (where it responds well): y[n] = x[n-1] + a (x[n] - y[n-1]),
    a = (1 - d) / (1 + d). The same samples as the framework's Thiran delay
    line, inline over a block rather than one call per sample. */
class ThiranAllPass
{
public:
    static constexpr int maxChannels = 2;

    void setDelay (float delaySamples) noexcept { alpha = (1.0f - delaySamples) / (1.0f + delaySamples); }

    void reset() noexcept
    {
        std::fill (std::begin (lastInput), std::end (lastInput), 0.0f);
        std::fill (std::begin (lastOutput), std::end (lastOutput), 0.0f);
    }

    /** One channel's block in place. */
    void process (int channel, float* samples, int n) noexcept
    {
        float previousIn = lastInput[channel], previousOut = lastOutput[channel];
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            previousOut = previousIn + alpha * (x - previousOut);
            previousIn = x;
            samples[i] = previousOut;
        }
        lastInput[channel] = previousIn;
        lastOutput[channel] = previousOut;
    }

private:
    float alpha = 0.0f;
    float lastInput[maxChannels] {}, lastOutput[maxChannels] {};
};
} // namespace zarvek::bus
