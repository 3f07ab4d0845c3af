/*
 * Measures a buffer in one pass over each channel, collecting sums, the peak and the steps between
 * neighbours, then derives level, DC and click figures. Buffers with no channels or fewer than two
 * samples return the defaults.
 */
#include "AudioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvek::host
{
namespace
{
    // Stands in for the logarithm of zero, and matches the defaults in AudioAnalysis.
    constexpr double floorDb = -200.0;
    constexpr double rareStepShare = 0.999;

    double toDb (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : floorDb; }
} // namespace

AudioAnalysis analyse (const juce::AudioBuffer<float>& audio)
{
    AudioAnalysis result;
    const int length = audio.getNumSamples();
    if (length < 2 || audio.getNumChannels() == 0)
        return result;

    double sumSquares = 0.0, peak = 0.0;
    std::vector<float> steps;
    steps.reserve (static_cast<size_t> (audio.getNumChannels()) * static_cast<size_t> (length));
    long finiteSamples = 0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* samples = audio.getReadPointer (c);
        double sum = 0.0;
        long finiteInChannel = 0;
        for (int i = 0; i < length; ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                ++result.nonFiniteSamples;
                continue;
            }
            ++finiteInChannel;
            sum += samples[i];
            sumSquares += static_cast<double> (samples[i]) * samples[i];
            peak = std::max (peak, static_cast<double> (std::abs (samples[i])));
            // A step needs two finite neighbours, so a gap of bad samples makes none.
            if (i > 0 && std::isfinite (samples[i - 1]))
                steps.push_back (std::abs (samples[i] - samples[i - 1]));
        }
        finiteSamples += finiteInChannel;
        // Channels are averaged apart, so opposite offsets cannot cancel.
        if (finiteInChannel > 0)
            result.dc = std::max (result.dc, std::abs (sum / static_cast<double> (finiteInChannel)));
    }

    if (finiteSamples > 0)
        result.rmsDb = toDb (std::sqrt (sumSquares / static_cast<double> (finiteSamples)));
    result.peakDb = toDb (peak);
    if (steps.empty())
        return result;

    // With 10001 steps this is index 9990, leaving ten places above it. nth_element puts nothing
    // smaller behind it, so the maximum can be sought from there.
    const auto rare = steps.begin() + static_cast<std::ptrdiff_t> (rareStepShare * static_cast<double> (steps.size() - 1));
    std::nth_element (steps.begin(), rare, steps.end());
    result.largestStep = *std::max_element (rare, steps.end());
    // Zero when the rare step is zero, which avoids the division.
    result.stepRatio = *rare > 0.0f ? result.largestStep / *rare : 0.0;
    return result;
}
} // namespace zarvek::host
