// The plug-ins' ceiling: how fast one core could run the eight-channel model alone,
// stereo at 48 kHz, at its measured multiply-add peak. A plug-in's share of the ceiling
// is its real-time factor over the ceiling's.
#pragma once

#include "FmaPeak.h"
#include "Median.h"
#include "Ratios.h"

#include <cstdio>
#include <vector>

namespace zarvek::bench
{
/** Multiply-adds per sample of an A2 model: input 1x1, 23 layers (taps, condition
    mixin, layer 1x1) and the 16-tap head. */
constexpr double a2MultiplyAddsPerSample (int channels)
{
    constexpr int kernelTapsSum = 21 * 6 + 2 * 15;
    constexpr int layers = 23;
    const double c = channels;
    return c + kernelTapsSum * c * c + layers * (c + c * c) + 16 * c;
}
static_assert (a2MultiplyAddsPerSample (8) == 11776.0);

constexpr double ceilingRate = 48000.0;
constexpr int ceilingChannels = 2;

/** The real-time factor of the eight-channel model alone at `peak` multiply-adds per second. */
constexpr double ceilingRealTime (double peak) { return peak / (a2MultiplyAddsPerSample (8) * ceilingChannels * ceilingRate); }

/** The widest FMA peak sampled in short slices between a benchmark's blocks: the
    processor's clock follows the machine's load, so peak and plug-in are measured
    under the same load. */
class PeakSamples
{
public:
    void sample()
    {
        constexpr double sliceSeconds = 0.001;
        peaks.push_back (measureWidestPeak (sliceSeconds));
    }

    double median() const { return zarvek::bench::median (peaks); }
    double lowQuartile() const { return quantile (peaks, 0.25); }
    double highQuartile() const { return quantile (peaks, 0.75); }

private:
    std::vector<double> peaks;
};

/** A plug-in's real-time factor (median, with its spread) and its share of the ceiling,
    printed and added to the table of goals. */
struct RealTime
{
    double median, low, high;
    const char* spreadOf; // what the spread is taken over
};

inline void recordShareOfCeiling (const char* what, const RealTime& realTime, const PeakSamples& peaks, double goal, const char* goalText)
{
    const double ceiling = ceilingRealTime (peaks.median());
    const double share = realTime.median / ceiling;
    std::printf ("%s: %.1fx real time (%s %.1f-%.1fx); ceiling %.1fx at a peak of %.1f GMAC/s (quartiles %.1f-%.1f): %.3f of the ceiling\n", what,
                 realTime.median, realTime.spreadOf, realTime.low, realTime.high, ceiling, peaks.median() * 1.0e-9, peaks.lowQuartile() * 1.0e-9,
                 peaks.highQuartile() * 1.0e-9, share);

    char name[96], spread[96];
    std::snprintf (name, sizeof (name), "%s real time x", what);
    std::snprintf (spread, sizeof (spread), "%s %.1f-%.1f", realTime.spreadOf, realTime.low, realTime.high);
    recordFigure (name, realTime.median, spread);
    std::snprintf (name, sizeof (name), "%s share of the ceiling", what);
    std::snprintf (spread, sizeof (spread), "%s %.3f-%.3f, ceiling %.1fx", realTime.spreadOf, realTime.low / ceiling, realTime.high / ceiling, ceiling);
    recordRatio (name, goalText, share, share >= goal, spread);
}
} // namespace zarvek::bench
