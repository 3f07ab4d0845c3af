// The plug-ins' ceiling: how fast one core could run the eight-channel model alone,
// stereo at 48 kHz, at its measured multiply-add peak. A plug-in's share of the ceiling
// is its real-time factor over the ceiling's.
#pragma once

#include "BlockBudget.h"
#include "FmaPeak.h"
#include "Median.h"
#include "Ratios.h"

#include <algorithm>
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

/** The core's widest FMA peak, two ways. The best: the largest of several longer
    runs, when the core was least shared; the goals are shares of the ceiling at that
    peak, so a busy machine cannot lower them. The moment's: short slices sampled
    between a benchmark's blocks, as the processor's clock follows the machine's load;
    a share at that peak tells how the code does under the same load. */
class PeakSamples
{
public:
    PeakSamples() { measureBest(); }

    /** Several runs, each long enough to settle the clock; the largest is kept. */
    void measureBest()
    {
        constexpr int runs = 5;
        constexpr double runSeconds = 0.1;
        for (int run = 0; run < runs; ++run)
            bestPeak = std::max (bestPeak, measureWidestPeak (runSeconds));
    }

    void sample()
    {
        constexpr double sliceSeconds = 0.001;
        peaks.push_back (measureWidestPeak (sliceSeconds));
    }

    double best() const { return bestPeak; }
    double median() const { return zarvek::bench::median (peaks); }
    double lowQuartile() const { return quantile (peaks, 0.25); }
    double highQuartile() const { return quantile (peaks, 0.75); }

private:
    double bestPeak = 0.0;
    std::vector<double> peaks;
};

/** A plug-in's real-time factor (median, with its spread), its blocks against their
    budget and its share of the ceiling, printed and added to the table of goals. */
struct RealTime
{
    double median, low, high;
    const char* spreadOf; // what the spread is taken over
    BlockBudget budget;
};

/** Measures the best peak once more (the machine may have quietened since the start),
    then prints the shares against it and against the moment's peak. */
inline void recordShareOfCeiling (const char* what, const RealTime& realTime, PeakSamples& peaks, double goal, const char* goalText)
{
    peaks.measureBest();
    const double ceiling = ceilingRealTime (peaks.best());
    const double momentCeiling = ceilingRealTime (peaks.median());
    const double share = realTime.median / ceiling;
    const double momentShare = realTime.median / momentCeiling;
    std::printf ("%s: %.1fx real time (%s %.1f-%.1fx)\n", what, realTime.median, realTime.spreadOf, realTime.low, realTime.high);
    std::printf ("  ceiling %.1fx at the best peak of %.1f GMAC/s: %.3f of the ceiling\n", ceiling, peaks.best() * 1.0e-9, share);
    std::printf ("  ceiling %.1fx at the moment's peak of %.1f GMAC/s (quartiles %.1f-%.1f): %.3f of it\n", momentCeiling,
                 peaks.median() * 1.0e-9, peaks.lowQuartile() * 1.0e-9, peaks.highQuartile() * 1.0e-9, momentShare);
    std::printf ("  blocks use %.3f of their real-time budget on average, %.3f at the worst block\n", realTime.budget.average,
                 realTime.budget.worst);

    char name[96], spread[96];
    std::snprintf (name, sizeof (name), "%s real time x", what);
    std::snprintf (spread, sizeof (spread), "%s %.1f-%.1f", realTime.spreadOf, realTime.low, realTime.high);
    recordFigure (name, realTime.median, spread);
    std::snprintf (name, sizeof (name), "%s share of the ceiling", what);
    std::snprintf (spread, sizeof (spread), "%s %.3f-%.3f, ceiling %.1fx", realTime.spreadOf, realTime.low / ceiling, realTime.high / ceiling, ceiling);
    recordRatio (name, goalText, share, share >= goal, spread);
    std::snprintf (name, sizeof (name), "%s share at the moment's peak", what);
    std::snprintf (spread, sizeof (spread), "ceiling %.1fx", momentCeiling);
    recordFigure (name, momentShare, spread);
    std::snprintf (name, sizeof (name), "%s worst block's budget", what);
    std::snprintf (spread, sizeof (spread), "average %.3f", realTime.budget.average);
    recordFigure (name, realTime.budget.worst, spread);
}
} // namespace zarvek::bench
