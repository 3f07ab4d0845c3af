#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace zarvek::bus
{
/** Level figures of a stereo piece: what the programme analysis finds of the
    chain's input, and the meters of its output. */
struct LevelFigures
{
    double sumSquares = 0.0; ///< over both channels
    double channelSums[2] {};
    float peak = 0.0f;
    float channelPeaks[2] {};

    /** Adds sample x of a channel (0 or 1). */
    void add (int channel, float x) noexcept
    {
        channelSums[channel] += static_cast<double> (x) * x;
        channelPeaks[channel] = std::max (channelPeaks[channel], std::abs (x));
    }

    /** Once every sample is in: the figures over both channels. */
    void total() noexcept
    {
        sumSquares = channelSums[0] + channelSums[1];
        peak = std::max (channelPeaks[0], channelPeaks[1]);
    }
};

/** The figures of (the first two channels of) a piece as it stands. */
inline LevelFigures measureLevels (const juce::dsp::AudioBlock<const float>& piece) noexcept
{
    LevelFigures figures;
    const int n = static_cast<int> (piece.getNumSamples());
    for (int c = 0; c < std::min (static_cast<int> (piece.getNumChannels()), 2); ++c)
    {
        const float* x = piece.getChannelPointer (static_cast<size_t> (c));
        for (int i = 0; i < n; ++i)
            figures.add (c, x[i]);
    }
    figures.total();
    return figures;
}
} // namespace zarvek::bus
