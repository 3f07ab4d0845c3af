#pragma once

// How loud what lies above 6 kHz is, in a rendering or as it is made: a click,
// zipper noise or a kink in a shaping curve shows up there first on a low tone.

#include "WavFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zarvek::tools
{
/** Everything above 6 kHz of one channel, sample by sample: a fourth-order
    Butterworth high-pass, two cookbook sections with Q 0.5412 and 1.3066. */
class HighBandFilter
{
public:
    explicit HighBandFilter (double rate)
    {
        constexpr double cornerHz = 6000.0;
        constexpr double qs[] = { 0.5411961001461970, 1.3065629648763766 };
        for (size_t s = 0; s < sections.size(); ++s)
        {
            const double w = 6.283185307179586 * cornerHz / rate;
            const double alpha = std::sin (w) / (2.0 * qs[s]), cosine = std::cos (w);
            const double a0 = 1.0 + alpha;
            auto& section = sections[s];
            section.b0 = (1.0 + cosine) / 2.0 / a0;
            section.b1 = -(1.0 + cosine) / a0;
            section.b2 = section.b0;
            section.a1 = -2.0 * cosine / a0;
            section.a2 = (1.0 - alpha) / a0;
        }
    }

    double process (double x) noexcept
    {
        for (auto& s : sections)
        {
            const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
            s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = y;
            x = y;
        }
        return x;
    }

private:
    struct Section
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<Section, 2> sections {};
};

/** One channel's high band, whole. */
inline std::vector<double> highBand (const std::vector<float>& channel, double rate)
{
    HighBandFilter filter (rate);
    std::vector<double> y (channel.size());
    for (size_t n = 0; n < channel.size(); ++n)
        y[n] = filter.process (channel[n]);
    return y;
}

/** dB of a mean square; silence reads as -300. */
inline double powerDb (double meanSquare) { return 10.0 * std::log10 (std::max (meanSquare, 1.0e-30)); }

/** The loudest window of `windowSeconds` of the high band, in dB of mean
    square, over every channel from `fromSeconds` on. */
inline double loudestHighBandDb (const WavAudio& audio, double fromSeconds, double windowSeconds)
{
    const double rate = audio.sampleRate;
    const auto window = static_cast<size_t> (windowSeconds * rate);
    const auto from = static_cast<size_t> (fromSeconds * rate);

    double loudest = 0.0;
    for (const auto& channel : audio.channels)
    {
        const auto y = highBand (channel, rate);
        for (size_t start = from; start + window <= y.size(); start += window)
        {
            double sum = 0.0;
            for (size_t n = start; n < start + window; ++n)
                sum += y[n] * y[n];
            loudest = std::max (loudest, sum / static_cast<double> (window));
        }
    }
    return powerDb (loudest);
}
} // namespace zarvek::tools
