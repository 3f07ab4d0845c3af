/*
 * Measures level, crest, correlation, width, balance and loudness of a stereo output piece and
 * publishes them as readouts. The input's sums and peaks are gathered separately by measureInput()
 * and handed to measure() with the output samples. measure() makes one pass over those samples,
 * folds the sums into averages that live between calls, and then writes the results out. prepare()
 * has to run first, because the averaging and the K-weighting both depend on the sample rate.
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
    constexpr double smallestEnergy = 1.0e-18;
    constexpr float largestCrestDb = 60.0f;
    constexpr float narrowestWidthDb = -60.0f, widestWidthDb = 24.0f;
    constexpr float largestBalanceDb = 24.0f;

    // Both energies are floored, so silence against silence reads 0 dB instead of dividing by
    // zero. Four times the energy reads about 6 dB.
    float energyRatioDb (double numerator, double denominator) noexcept
    {
        return static_cast<float> (10.0 * std::log10 (std::max (numerator, smallestEnergy) / std::max (denominator, smallestEnergy)));
    }

    float unitLevel (double meanSquare) noexcept { return static_cast<float> (std::clamp (std::sqrt (meanSquare), 0.0, 1.0)); }
} // namespace

InputFigures measureInput (const juce::AudioBuffer<float>& piece, int numSamples) noexcept
{
    InputFigures figures;
    for (int c = 0; c < std::min (piece.getNumChannels(), 2); ++c)
    {
        const float* x = piece.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            figures.channelSums[c] += static_cast<double> (x[i]) * x[i];
            figures.channelPeaks[c] = std::max (figures.channelPeaks[c], std::abs (x[i]));
        }
        figures.sumSquares += figures.channelSums[c];
        figures.peak = std::max (figures.peak, figures.channelPeaks[c]);
    }
    return figures;
}

void ChainMeters::prepare (const StageSpec& spec)
{
    sampleRate = spec.sampleRate;
    // The filters were built on these coefficient objects, so writing into them retunes both
    // channels at once; reset() then clears the state left from the old rate.
    const auto k = kWeightingFor (sampleRate);
    *shelfCoefficients = k.shelf;
    *highPassCoefficients = k.highPass;
    loudness.prepare (spec);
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
    resetLoudness();
    out.meterResetRequested.exchange (false);
}

void ChainMeters::resetLoudness() noexcept
{
    loudness.reset();
    out.loudnessMomentary.exchange (LoudnessMeter::silenceLufs);
    out.loudnessShortTerm.exchange (LoudnessMeter::silenceLufs);
    out.loudnessIntegrated.exchange (LoudnessMeter::silenceLufs);
}

double ChainMeters::measure (const float* left, const float* right, int n, const InputFigures& input) noexcept
{
    // The request is read and cleared in one step, so one that arrives later waits for the next
    // piece. Only the peak hold and the loudness restart; the RMS and correlation averages run on.
    if (out.meterResetRequested.exchange (false))
    {
        peakHold = 0.0f;
        out.maxPeakDb.exchange (silenceDb);
        resetLoudness();
    }

    double total = 0.0, cross = 0.0, mid = 0.0, side = 0.0;
    double sums[2] {};
    float peaks[2] {};
    const float* channels[2] { left, right };
    for (int i = 0; i < n; ++i)
    {
        double kEnergy = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            const float y = channels[c][i];
            sums[c] += static_cast<double> (y) * y;
            peaks[c] = std::max (peaks[c], std::abs (y));
            const float k = kWeighted (c, y);
            kEnergy += static_cast<double> (k) * k;
        }
        loudness.pushSample (kEnergy);

        const double l = left[i], r = right[i];
        cross += l * r;
        // Mid is the square of (l + r) / 2 and side the square of (l - r) / 2: l = 0.6 and r = 0.2
        // add 0.16 and 0.04, a width of about -6 dB.
        mid += (l + r) * (l + r) / 4.0;
        side += (l - r) * (l - r) / 4.0;
    }
    total = sums[0] + sums[1];
    const float peak = std::max (peaks[0], peaks[1]);

    // The averages move once per piece, so the coefficient is taken at the rate of pieces, and m
    // is the share of the old average that stays. An empty piece counts as one sample to keep the
    // divisions defined.
    const double m = onePoleCoefficient (averagingSeconds, sampleRate / std::max (1, n));
    const double perSample = std::max (1, n);
    const double perChannelSample = std::max (1, 2 * n);
    outMeanSquare = (outMeanSquare - total / perChannelSample) * m + total / perChannelSample;
    for (int c = 0; c < 2; ++c)
    {
        out.inputPeak[c].exchange (std::min (input.channelPeaks[c], 1.0f));
        out.outputPeak[c].exchange (std::min (peaks[c], 1.0f));
        inChannelMeanSquare[c] = (inChannelMeanSquare[c] - input.channelSums[c] / perSample) * m + input.channelSums[c] / perSample;
        outChannelMeanSquare[c] = (outChannelMeanSquare[c] - sums[c] / perSample) * m + sums[c] / perSample;
        out.inputRms[c].exchange (unitLevel (inChannelMeanSquare[c]));
        out.outputRms[c].exchange (unitLevel (outChannelMeanSquare[c]));
    }

    // The hold takes the unclamped peak, whereas the per-channel readouts above stop at 1.
    peakHold = std::max (peakHold, peak);
    const float maxPeakDb = dbFromGain (peakHold);
    const float rmsDb = dbFromGain (static_cast<float> (std::sqrt (outMeanSquare)));
    out.maxPeakDb.exchange (maxPeakDb);
    out.outputRmsDb.exchange (rmsDb);
    // After a meter reset the RMS average still remembers earlier sound: a new peak of -20 dB
    // against an RMS of -10 dB would give -10 dB, which the clamp shows as 0.
    out.crestDb.exchange (std::clamp (maxPeakDb - rmsDb, 0.0f, largestCrestDb));

    crossMean = (crossMean - cross / perSample) * m + cross / perSample;
    // The cross and channel averages share the same m, which keeps the quotient within -1 to 1
    // apart from rounding. The floor makes silence read 0.
    const double product = std::max (outChannelMeanSquare[0] * outChannelMeanSquare[1], smallestEnergy);
    out.correlation.exchange (static_cast<float> (std::clamp (crossMean / std::sqrt (product), -1.0, 1.0)));
    // Width and balance follow this piece alone, without averaging; a positive balance means the
    // left channel is stronger.
    out.stereoWidthDb.exchange (std::clamp (energyRatioDb (side, mid), narrowestWidthDb, widestWidthDb));
    out.balanceDb.exchange (std::clamp (energyRatioDb (sums[0], sums[1]), -largestBalanceDb, largestBalanceDb));

    out.loudnessMomentary.exchange (loudness.momentary());
    out.loudnessShortTerm.exchange (loudness.shortTerm());
    if (loudness.takeIntegratedChange())
        out.loudnessIntegrated.exchange (loudness.computeIntegrated());

    return total;
}
} // namespace zarvek::bus
