#pragma once

// THD and the 2nd and 3rd harmonics of one period of a steady response to a sine, and
// the intermodulation of a pair of tones, read as tools/models/fidelity.py reads them:
// each tone completes a whole number of cycles in a prime number of samples, so each
// product lies on a bin of its own and no alias of a model lands on one; THD counts the
// harmonics from the 2nd up to 20 kHz.

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace zarvek::test
{
/** Nothing reads below this (float rounding of a steady period lies under it). */
constexpr double harmonicsFloorDb = -160.0;
constexpr double highestCountedHz = 20000.0;

struct HarmonicsDb
{
    double thd = harmonicsFloorDb, second = harmonicsFloorDb, third = harmonicsFloorDb;
};

inline double powerAtBin (const std::vector<float>& period, int bin)
{
    std::complex<double> sum;
    const auto n = static_cast<double> (period.size());
    for (size_t i = 0; i < period.size(); ++i)
        sum += static_cast<double> (period[i]) * std::polar (1.0, -2.0 * M_PI * bin * static_cast<double> (i) / n);
    return std::norm (sum);
}

inline double decibelsOf (double powerRatio)
{
    return std::max (harmonicsFloorDb, 10.0 * std::log10 (std::max (powerRatio, 1.0e-300)));
}

inline HarmonicsDb readHarmonics (const std::vector<float>& onePeriod, int cycles, double sampleRate)
{
    HarmonicsDb read;
    const auto fundamental = powerAtBin (onePeriod, cycles);
    if (fundamental <= 0.0)
        return read;
    const auto period = static_cast<int> (onePeriod.size());
    double distortion = 0.0;
    for (int order = 2; order * cycles <= period / 2 && order * cycles * sampleRate / period <= highestCountedHz; ++order)
    {
        const auto ratio = powerAtBin (onePeriod, order * cycles) / fundamental;
        distortion += ratio;
        if (order == 2)
            read.second = decibelsOf (ratio);
        else if (order == 3)
            read.third = decibelsOf (ratio);
    }
    read.thd = decibelsOf (distortion);
    return read;
}

/** Pairs of sidebands around the high tone that intermodulation counts. */
constexpr int intermodulationSidebandPairs = 2;

/** The power of the sidebands high ± k low (k = 1, 2) against the high tone's own, in dB. */
inline double readIntermodulation (const std::vector<float>& onePeriod, int lowCycles, int highCycles)
{
    const auto tone = powerAtBin (onePeriod, highCycles);
    if (tone <= 0.0)
        return harmonicsFloorDb;
    double sidebands = 0.0;
    for (int order = 1; order <= intermodulationSidebandPairs; ++order)
        sidebands += powerAtBin (onePeriod, highCycles - order * lowCycles) + powerAtBin (onePeriod, highCycles + order * lowCycles);
    return decibelsOf (sidebands / tone);
}
} // namespace zarvek::test
