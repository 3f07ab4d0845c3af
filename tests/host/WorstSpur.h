#pragma once

// The worst spur of one second of a steady response to a whole-hertz tone, read
// as tools/models/measure_aliasing.py reads the PRE's dense grid.

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

namespace zarvek::test
{
struct Spur
{
    double dbc = 0.0;
    int hz = 0;
};

/** Spurs within this many hertz of each other beat as one and are summed. */
constexpr int beatHz = 6;
/** The band in which a spur is heard. */
constexpr int lowestHeardHz = 20, highestHeardHz = 20000;

/** One second at the host rate puts bin b at b Hz and every component that
    repeats within the second on a bin of its own, with no window. Every bin that
    is no harmonic of the tone below Nyquist counts, however near a harmonic it
    lies (one above Nyquist folds back and counts); a spur is the loudest counted
    bin within beatHz, its level the sum of the counted amplitudes there. */
inline Spur worstSpur (const std::vector<float>& oneSecond, int toneHz, int sampleRate)
{
    if (static_cast<int> (oneSecond.size()) != sampleRate)
        throw std::invalid_argument ("one second of samples is needed");
    std::vector<double> samples (oneSecond.begin(), oneSecond.end());
    std::vector<std::complex<double>> spectrum;
    Eigen::FFT<double> fft;
    fft.SetFlag (Eigen::FFT<double>::HalfSpectrum);
    fft.fwd (spectrum, samples);

    const auto bins = static_cast<int> (spectrum.size());
    std::vector<double> spurs (static_cast<size_t> (bins), 0.0);
    for (int hz = lowestHeardHz; hz <= std::min (highestHeardHz, bins - 1); ++hz)
        if (hz % toneHz != 0)
            spurs[(size_t) hz] = std::abs (spectrum[(size_t) hz]);

    Spur worst;
    double loudest = -1.0;
    for (int hz = lowestHeardHz; hz <= std::min (highestHeardHz, bins - 1); ++hz)
    {
        if (hz % toneHz == 0)
            continue;
        double sum = 0.0, peak = 0.0;
        for (int near = std::max (0, hz - beatHz); near <= std::min (bins - 1, hz + beatHz); ++near)
        {
            sum += spurs[(size_t) near];
            peak = std::max (peak, spurs[(size_t) near]);
        }
        if (spurs[(size_t) hz] == peak && sum > loudest)
        {
            loudest = sum;
            worst.hz = hz;
        }
    }
    worst.dbc = 20.0 * std::log10 (std::max (loudest, 1.0e-300) / std::abs (spectrum[(size_t) toneHz]));
    return worst;
}
} // namespace zarvek::test
