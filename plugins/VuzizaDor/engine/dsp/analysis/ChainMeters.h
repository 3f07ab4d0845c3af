#pragma once

#include "LoudnessMeter.h"
#include "plugins/VuzizaDor/engine/dsp/levels/MeterReadouts.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::bus
{
/** Level figures of the chain's input over one piece. */
struct InputFigures
{
    double sumSquares = 0.0; ///< over both channels
    double channelSums[2] {};
    float peak = 0.0f;
    float channelPeaks[2] {};
};

/** The figures of a stereo piece as it stands. */
InputFigures measureInput (const juce::AudioBuffer<float>& piece, int numSamples) noexcept;

/** Everything the editor shows of the output: peaks and RMS per channel before
    and after the chain, the largest peak since the last reset, output RMS and
    crest, correlation, stereo width and balance, and the loudness. Measures a
    stereo piece and publishes into the readouts. */
class ChainMeters
{
public:
    explicit ChainMeters (MeterReadouts& readouts) : out (readouts) {}

    /** K-weighting for the rate and the loudness windows (allocates); then reset. */
    void prepare (const StageSpec& spec);
    /** Averages, peak hold and loudness cleared, a pending meter reset dropped. */
    void reset() noexcept;

    /** Measures n samples of two output channels (read only) against the
        piece's input figures, publishes, and returns the output's sum of
        squares over both channels. A meter reset the editor asked for is
        served first. */
    double measure (const float* left, const float* right, int n, const InputFigures& input) noexcept;

private:
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    void resetLoudness() noexcept;
    float kWeighted (int channel, float y) noexcept { return kHighPass[channel].processSample (kShelf[channel].processSample (y)); }

    MeterReadouts& out;
    LoudnessMeter loudness;
    Coefficients::Ptr shelfCoefficients = new Coefficients (1.0f, 0.0f, 1.0f, 0.0f);
    Coefficients::Ptr highPassCoefficients = new Coefficients (1.0f, 0.0f, 1.0f, 0.0f);
    Filter kShelf[2] { Filter (shelfCoefficients), Filter (shelfCoefficients) };
    Filter kHighPass[2] { Filter (highPassCoefficients), Filter (highPassCoefficients) };

    double sampleRate = 48000.0;
    float peakHold = 0.0f;
    double outMeanSquare = 0.0;
    double inChannelMeanSquare[2] {};
    double outChannelMeanSquare[2] {};
    double crossMean = 0.0;
};
} // namespace zarvek::bus
