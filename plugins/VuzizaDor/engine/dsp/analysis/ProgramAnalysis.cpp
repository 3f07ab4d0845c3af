/*
 * Estimates how full the programme is as one smoothed value between 0 and 1, renewed once per hop.
 * addInput() and addLoad() collect sums in a shared window, and closeWindowIfFull() turns them
 * into a target and moves programMix towards it. Pieces have to be cut at samplesToHop(), because
 * the closing step divides by the hop length and not by the samples actually held. The low-pass
 * memory runs on across windows and is cleared only by reset().
 */
#include "ProgramAnalysis.h"

#include "plugins/VuzizaDor/engine/dsp/pass/BusDsp.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr double hopSeconds = 0.01;
    constexpr double lowpassHz = 140.0;
    constexpr double attackSeconds = 0.055, releaseSeconds = 0.62;

    constexpr float loadPerLevelUnit = 0.34f;
    constexpr float largestLevelSum = 16.0f;

    // Level from -34 dBFS (empty) to -6 dBFS (full); crest from 1.4 to 5.2;
    // low share from 0.08 to 0.83 of the RMS.
    constexpr float levelFloorDb = -34.0f, levelRangeDb = 28.0f;
    constexpr float crestFloor = 1.4f, crestRange = 3.8f;
    constexpr float lowShareFloor = 0.08f, lowShareRange = 0.75f;
    constexpr float smallestRms = 0.00001f;
    constexpr float levelLowShare = 0.2f, levelShare = 0.68f, crestShare = 0.12f, consoleShare = 0.08f;

    float unitRange (float value, float floor, float range) noexcept { return std::clamp ((value - floor) / range, 0.0f, 1.0f); }
} // namespace

float consoleLoadFrom (float levelSum, int preCount) noexcept
{
    // The count only decides whether there is a load at all; it does not scale it. A negative or
    // non-finite sum also gives 0.
    if (preCount <= 0 || ! std::isfinite (levelSum) || levelSum < 0.0f)
        return 0.0f;
    // The curve flattens as levels add up: a sum of 2 gives 1 - e^-0.68, about 0.49, and the cap
    // of 16 gives about 0.996.
    return 1.0f - std::exp (-loadPerLevelUnit * std::min (largestLevelSum, levelSum));
}

int ProgramAnalysis::hopFor (double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (std::lround (hopSeconds * sampleRate)));
}

void ProgramAnalysis::prepare (const StageSpec& spec) noexcept
{
    analysisHop = hopFor (spec.sampleRate);
    analysisLowpassCoef = static_cast<float> (onePoleCoefficient (secondsForCorner (lowpassHz), spec.sampleRate));
    // programMix moves once per hop, so its coefficients are taken at the hop rate: 48000 Hz gives
    // a hop of 480 and 100 updates a second. Dividing by the rounded hop keeps the times right
    // where 10 ms is no whole number of samples.
    const double hopsPerSecond = spec.sampleRate / analysisHop;
    programMixAttack = static_cast<float> (onePoleCoefficient (attackSeconds, hopsPerSecond));
    programMixRelease = static_cast<float> (onePoleCoefficient (releaseSeconds, hopsPerSecond));
    reset();
}

void ProgramAnalysis::reset() noexcept
{
    programMix = 0.0f;
    analysisLowpass[0] = analysisLowpass[1] = 0.0f;
    clearWindow();
}

void ProgramAnalysis::clearWindow() noexcept
{
    analysisCount = 0;
    std::fill (std::begin (analysisSumSquares), std::end (analysisSumSquares), 0.0);
    std::fill (std::begin (analysisSumLowSquares), std::end (analysisSumLowSquares), 0.0);
    analysisLoadSum = 0.0;
    analysisPeak = 0.0f;
}

LevelFigures ProgramAnalysis::addInput (const juce::AudioBuffer<float>& piece) noexcept
{
    LevelFigures figures;
    const int n = piece.getNumSamples();
    for (int c = 0; c < std::min (piece.getNumChannels(), 2); ++c)
    {
        const float* samples = piece.getReadPointer (c);
        // A reference, so the filter carries on from the previous piece and the cut between pieces
        // leaves no trace in the low band.
        float& low = analysisLowpass[c];
        for (int i = 0; i < n; ++i)
        {
            // The sample is bounded before any use, so the returned figures and the window's sums
            // are made from the same values.
            const float x = boundedSample (samples[i]);
            figures.add (c, x);
            analysisSumSquares[c] += static_cast<double> (x) * x;
            low = (low - x) * analysisLowpassCoef + x;
            analysisSumLowSquares[c] += static_cast<double> (low) * low;
        }
    }
    figures.total();

    analysisPeak = std::max (analysisPeak, figures.peak);
    analysisCount += n;
    return figures;
}

void ProgramAnalysis::closeWindowIfFull() noexcept
{
    if (analysisCount < analysisHop)
        return;

    const double samples = 2.0 * analysisHop;
    const auto rms = static_cast<float> (std::sqrt ((analysisSumSquares[0] + analysisSumSquares[1]) / samples));
    const float levelDb = dbFromGain (rms);
    // The floor keeps the two divisions below defined in silence, where crest and low share then
    // both come out as 0.
    const float reference = std::max (rms, smallestRms);
    const float level = smoothStep01 (unitRange (levelDb, levelFloorDb, levelRangeDb));
    const float crest = smoothStep01 (unitRange (analysisPeak / reference, crestFloor, crestRange));
    const float lows = smoothStep01 (unitRange (static_cast<float> (std::sqrt ((analysisSumLowSquares[0] + analysisSumLowSquares[1]) / samples)) / reference, lowShareFloor, lowShareRange));

    // Lows count only in proportion to level, so bass in quiet material adds little. The weights
    // add up to 1.08 with the console share, hence the clamp. Level 0.5, lows 1, crest 0 and a
    // mean load of 0.288 give 0.1 + 0.34 + 0.023, about 0.46.
    const float target = std::clamp (levelLowShare * level * lows + levelShare * level + crestShare * crest
                                         + consoleShare * static_cast<float> (analysisLoadSum / analysisHop),
                                     0.0f, 1.0f);
    // A rising target uses the attack coefficient, a falling or equal one the release; c is the
    // share of the old distance to the target that remains.
    const float c = target > programMix ? programMixAttack : programMixRelease;
    programMix = (programMix - target) * c + target;
    clearWindow();
}
} // namespace zarvek::bus
