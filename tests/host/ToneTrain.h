#pragma once

#include "HostTool.h"

#include <cmath>
#include <vector>

// Steady tones one after another through a bundle, each read over one analysed second.
namespace zarvek::test::tones
{
constexpr double leadInSeconds = 1.0, settleSeconds = 0.5, guardSeconds = 0.05;

inline int stretchSamples (int rate) { return static_cast<int> (std::lround ((settleSeconds + 1.0 + guardSeconds) * rate)); }

/** Where the analysed second of tone `index` starts in the output. */
inline long analysedStart (int latency, int rate, size_t index)
{
    return latency + std::lround ((leadInSeconds + settleSeconds) * rate) + static_cast<long> (index) * stretchSamples (rate);
}

/** The tones one after another, each settling (the first for longer, from rest),
    then the analysed second, then a guard that keeps the linear-phase filters' ringing
    away from the next; each tone's phase from the start of its own stretch, so that a
    whole number of hertz is steady within it. */
inline Audio toneTrain (const std::vector<int>& tonesHz, double peakDbfs, int rate)
{
    const double amplitude = std::pow (10.0, peakDbfs / 20.0);
    std::vector<float> samples;
    for (size_t i = 0; i < tonesHz.size(); ++i)
    {
        const auto length = stretchSamples (rate) + (i == 0 ? static_cast<int> (std::lround (leadInSeconds * rate)) : 0);
        for (int n = 0; n < length; ++n)
            samples.push_back (static_cast<float> (amplitude * std::sin (2.0 * M_PI * tonesHz[i] * n / rate)));
    }
    Audio audio;
    audio.sampleRate = rate;
    audio.channels = { samples, samples };
    return audio;
}
} // namespace zarvek::test::tones
