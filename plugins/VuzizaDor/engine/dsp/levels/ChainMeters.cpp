/*
 * Turns each stereo output piece, with the input's figures for the same piece, into the numbers
 * the editor polls. process first serves a pending reset, then measures and publishes, and moves
 * the windows on last, so a piece counts in the window it fills. Peaks, width and balance come
 * from two adjoining windows, RMS and correlation from one-pole averages, loudness from K-weighted
 * samples fed to LoudnessMeter. prepare has to run first, since the filters, window length and
 * loudness buffers depend on the rate.
 */
#include "ChainMeters.h"

#include "plugins/shared/dsp/Gain.h"
#include "plugins/shared/dsp/OnePole.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double averagingSeconds = 0.4;
    /** A little longer than the editor's 33 ms tick: every peak is still shown at the next tick. */
    constexpr double windowSeconds = 0.035;
    // Keeps logarithms and divisions finite on silence: two silent energies give a ratio of 1, so
    // 0 dB.
    constexpr double smallestEnergy = 1.0e-18;
    constexpr float largestCrestDb = 60.0f;
    constexpr float narrowestWidthDb = -60.0f, widestWidthDb = 24.0f;
    constexpr float largestBalanceDb = 24.0f;

    float energyRatioDb (double numerator, double denominator) noexcept
    {
        // The factor is 10 because these are energies: a side energy a quarter of the mid gives
        // about -6 dB.
        return static_cast<float> (10.0 * std::log10 (std::max (numerator, smallestEnergy) / std::max (denominator, smallestEnergy)));
    }

    float unitLevel (double meanSquare) noexcept { return static_cast<float> (std::clamp (std::sqrt (meanSquare), 0.0, 1.0)); }

    /** A one-pole average moved on by a piece's mean. */
    void average (double& mean, double pieceMean, double coefficient) noexcept { mean = (mean - pieceMean) * coefficient + pieceMean; }
} // namespace

void ChainMeters::prepare (const StageSpec& spec)
{
    sampleRate = spec.sampleRate;
    // 1680 samples at 48 kHz. At least 1, so that windowLength - 1 in moveWindows is not negative.
    windowLength = std::max (1, static_cast<int> (std::lround (windowSeconds * sampleRate)));
    const auto k = kWeightingFor (sampleRate);
    *shelfCoefficients = k.shelf;
    *highPassCoefficients = k.highPass;
    loudness.prepare (spec);
    // Comes after the new coefficients: the filters start out first-order, and their reset sizes
    // the state for the order it finds, so that allocation happens here and not in process.
    reset();
}

void ChainMeters::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        kShelf[c].reset();
        kHighPass[c].reset();
        inChannelMeanSquare[c] = outChannelMeanSquare[c] = 0.0;
    }
    outMeanSquare = crossMean = 0.0;
    peakHold = 0.0f;
    window = windowBefore = {};
    windowFilled = 0;
    resetLoudness();
    out.meterResetRequested.exchange (false);
}

void ChainMeters::resetLoudness() noexcept
{
    loudness.reset();
    out.loudnessMomentary.exchange (LoudnessMeter::silenceLufs);
    out.loudnessShortTerm.exchange (LoudnessMeter::silenceLufs);
    // Written here because publishLoudness touches this readout only after a new block; the old
    // figure would otherwise stay on show.
    out.loudnessIntegrated.exchange (LoudnessMeter::silenceLufs);
}

LevelFigures ChainMeters::process (const juce::dsp::AudioBlock<const float>& piece, const LevelFigures& input) noexcept
{
    serveMeterReset();
    const auto output = measureLevels (piece);
    publishPeaks (input, output);
    publishAverages (input, output, piece);
    publishImage (piece);
    publishLoudness (piece);
    moveWindows (static_cast<int> (piece.getNumSamples()));
    return output;
}

void ChainMeters::moveWindows (int numSamples) noexcept
{
    windowFilled += numSamples;
    if (windowFilled < windowLength)
        return;
    windowBefore = window;
    window = {};
    // The overshoot carries over, so window ends keep to their grid: at 48 kHz, 1600 + 256 samples
    // leave 176. A piece is not split, and one longer than a window is capped so that the next
    // does not start out full.
    windowFilled = std::min (windowFilled - windowLength, windowLength - 1);
}

void ChainMeters::serveMeterReset() noexcept
{
    // Reads and clears in one step, so a request made just after it is kept for the next piece.
    if (! out.meterResetRequested.exchange (false))
        return;
    peakHold = 0.0f;
    out.maxPeakDb.exchange (silenceDb);
    resetLoudness();
}

void ChainMeters::publishPeaks (const LevelFigures& input, const LevelFigures& output) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        window.inputPeaks[c] = std::max (window.inputPeaks[c], std::min (input.channelPeaks[c], 1.0f));
        window.outputPeaks[c] = std::max (window.outputPeaks[c], std::min (output.channelPeaks[c], 1.0f));
        // The larger of both windows, so a peak does not vanish when its own window ends just
        // after it.
        out.inputPeak[c].exchange (std::max (window.inputPeaks[c], windowBefore.inputPeaks[c]));
        out.outputPeak[c].exchange (std::max (window.outputPeaks[c], windowBefore.outputPeaks[c]));
    }
}

void ChainMeters::publishAverages (const LevelFigures& input, const LevelFigures& output, const juce::dsp::AudioBlock<const float>& piece) noexcept
{
    const int n = static_cast<int> (piece.getNumSamples());
    // The average moves once per piece, so its rate is pieces per second: 480 samples at 48 kHz
    // make 100. Long and short pieces thus fade the past by time, not by count.
    const double m = onePoleCoefficient (averagingSeconds, sampleRate / std::max (1, n));
    const double perSample = std::max (1, n);
    // output.sumSquares covers both channels, hence 2 * n; the 1 keeps an empty piece from
    // dividing by zero.
    const double perChannelSample = std::max (1, 2 * n);
    average (outMeanSquare, output.sumSquares / perChannelSample, m);
    for (int c = 0; c < 2; ++c)
    {
        average (inChannelMeanSquare[c], input.channelSums[c] / perSample, m);
        average (outChannelMeanSquare[c], output.channelSums[c] / perSample, m);
        out.inputRms[c].exchange (unitLevel (inChannelMeanSquare[c]));
        out.outputRms[c].exchange (unitLevel (outChannelMeanSquare[c]));
    }

    // Takes the uncapped peak, unlike the windows, which stop at 1.
    peakHold = std::max (peakHold, output.peak);
    const float maxPeakDb = dbFromGain (peakHold);
    const float rmsDb = dbFromGain (static_cast<float> (std::sqrt (outMeanSquare)));
    out.maxPeakDb.exchange (maxPeakDb);
    out.outputRmsDb.exchange (rmsDb);
    // Sets the held peak against the present RMS, so the crest grows as the programme gets
    // quieter: -1 dB held over -14 dB gives 13.
    out.crestDb.exchange (std::clamp (maxPeakDb - rmsDb, 0.0f, largestCrestDb));

    const float* left = piece.getChannelPointer (0);
    const float* right = piece.getChannelPointer (1);
    double cross = 0.0;
    for (int i = 0; i < n; ++i)
        cross += static_cast<double> (left[i]) * right[i];
    // Needs the same coefficient as the channel mean squares, or the quotient below would not be a
    // correlation.
    average (crossMean, cross / perSample, m);
    // Uses the mean squares already updated above. With one channel silent the cross mean is 0 and
    // the floor keeps the divisor above zero, so correlation reads 0; equal channels give 1,
    // inverted ones -1.
    const double product = std::max (outChannelMeanSquare[0] * outChannelMeanSquare[1], smallestEnergy);
    out.correlation.exchange (static_cast<float> (std::clamp (crossMean / std::sqrt (product), -1.0, 1.0)));
}

void ChainMeters::publishImage (const juce::dsp::AudioBlock<const float>& piece) noexcept
{
    const float* leftSamples = piece.getChannelPointer (0);
    const float* rightSamples = piece.getChannelPointer (1);
    for (size_t i = 0; i < piece.getNumSamples(); ++i)
    {
        const double l = leftSamples[i], r = rightSamples[i];
        // Mid is (l + r) / 2 and side (l - r) / 2, squared: l = r = 1 adds 1 to mid and 0 to side.
        window.mid += (l + r) * (l + r) / 4.0;
        window.side += (l - r) * (l - r) / 4.0;
        window.left += l * l;
        window.right += r * r;
    }

    // Energies add across the two windows, where peaks take the larger.
    const double mid = window.mid + windowBefore.mid, side = window.side + windowBefore.side;
    const double left = window.left + windowBefore.left, right = window.right + windowBefore.right;
    out.stereoWidthDb.exchange (std::clamp (energyRatioDb (side, mid), narrowestWidthDb, widestWidthDb));
    out.balanceDb.exchange (std::clamp (energyRatioDb (left, right), -largestBalanceDb, largestBalanceDb));
}

void ChainMeters::publishLoudness (const juce::dsp::AudioBlock<const float>& piece) noexcept
{
    for (size_t i = 0; i < piece.getNumSamples(); ++i)
    {
        double kEnergy = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            // The filters carry state per channel, so each sample must pass exactly once and in
            // order.
            const float k = kWeighted (c, piece.getSample (c, static_cast<int> (i)));
            kEnergy += static_cast<double> (k) * k;
        }
        loudness.pushSample (kEnergy);
    }

    out.loudnessMomentary.exchange (loudness.momentary());
    out.loudnessShortTerm.exchange (loudness.shortTerm());
    // computeIntegrated walks the whole histogram, so it runs only when a block has been added.
    if (loudness.takeIntegratedChange())
        out.loudnessIntegrated.exchange (loudness.computeIntegrated());
}
} // namespace zarvek::bus
