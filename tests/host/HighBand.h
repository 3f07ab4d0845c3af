#pragma once

// A high-band energy figure of a rendering: how loud, at its loudest, what lies
// above 6 kHz is. A click or zipper noise on a low tone shows up there first.

#include "support/Wav.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvek::test
{
/** The loudest 5 ms of everything above 6 kHz (a fourth-order Butterworth
    high-pass: two cookbook sections with Q 0.5412 and 1.3066), in dB of mean
    square, over every channel from `fromSeconds` on. */
inline double loudestHighBandDb (const Audio& audio, double fromSeconds)
{
    constexpr double cornerHz = 6000.0, windowSeconds = 0.005;
    constexpr double sectionQs[] = { 0.5411961001461970, 1.3065629648763766 };
    const double rate = audio.sampleRate;
    const auto window = static_cast<size_t> (windowSeconds * rate);
    const auto from = static_cast<size_t> (fromSeconds * rate);

    double loudest = 1.0e-30;
    for (const auto& channel : audio.channels)
    {
        std::vector<double> y (channel.begin(), channel.end());
        for (const double q : sectionQs)
        {
            const double w = 6.283185307179586 * cornerHz / rate;
            const double alpha = std::sin (w) / (2.0 * q), cosine = std::cos (w);
            const double a0 = 1.0 + alpha;
            const double b0 = (1.0 + cosine) / 2.0 / a0, b1 = -(1.0 + cosine) / a0, b2 = b0;
            const double a1 = -2.0 * cosine / a0, a2 = (1.0 - alpha) / a0;
            double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
            for (auto& sample : y)
            {
                const double x = sample;
                sample = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1, x1 = x, y2 = y1, y1 = sample;
            }
        }
        for (size_t start = from; start + window <= y.size(); start += window)
        {
            double sum = 0.0;
            for (size_t n = start; n < start + window; ++n)
                sum += y[n] * y[n];
            loudest = std::max (loudest, sum / static_cast<double> (window));
        }
    }
    return 10.0 * std::log10 (loudest);
}
} // namespace zarvek::test
