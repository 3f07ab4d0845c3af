#pragma once

// How loud a rendering is octave by octave: a fingerprint of its sound that a setting
// read otherwise (another preamp, a low cut, a drive, an output) moves by decibels.

#include "tools/wav/HighBand.h"

#include <array>
#include <cmath>
#include <vector>

namespace zarvek::test
{
/** Octave centres from 63 Hz to 16 kHz. */
inline constexpr std::array<double, 9> octaveCentresHz { 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

/** One octave of a channel: a cookbook band-pass (0 dB at its centre, Q of one octave). */
inline std::vector<double> octaveOf (const std::vector<float>& channel, double rate, double centreHz)
{
    constexpr double octaveQ = 1.4142135623730951;
    const double w = 6.283185307179586 * centreHz / rate;
    const double alpha = std::sin (w) / (2.0 * octaveQ), a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;

    std::vector<double> y (channel.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < channel.size(); ++n)
    {
        y[n] = b0 * channel[n] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = channel[n], y2 = y1, y1 = y[n];
    }
    return y;
}

/** Each channel's level in each octave, in dB of mean square, from `fromSeconds` on (past
    the start, where smoothers and models settle). */
inline std::vector<std::vector<double>> octaveLevelsDb (const tools::WavAudio& audio, double fromSeconds)
{
    const auto from = static_cast<size_t> (fromSeconds * audio.sampleRate);
    std::vector<std::vector<double>> levels;
    for (const auto& channel : audio.channels)
    {
        auto& channelLevels = levels.emplace_back();
        for (const double centre : octaveCentresHz)
        {
            const auto band = octaveOf (channel, audio.sampleRate, centre);
            double sum = 0.0;
            for (size_t n = from; n < band.size(); ++n)
                sum += band[n] * band[n];
            channelLevels.push_back (tools::powerDb (sum / static_cast<double> (band.size() - from)));
        }
    }
    return levels;
}
} // namespace zarvek::test
