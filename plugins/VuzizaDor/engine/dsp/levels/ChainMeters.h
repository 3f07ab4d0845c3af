#pragma once

#include "LevelFigures.h"
#include "LoudnessMeter.h"
#include "MeterReadouts.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::bus
{
/** Everything the editor shows of the chain's levels: peaks and RMS per
    channel before and after the chain, the largest peak since the last reset,
    output RMS and crest, correlation, stereo width and balance, and the
    loudness. Only reads the sound; publishes into the readouts. The peaks, the
    width and the balance cover the time since a window started and the whole
    window before it, windows of a fixed time counted from the reset, so that
    they show the same whatever pieces and passes the host's blocks make. */
class ChainMeters
{
public:
    explicit ChainMeters (MeterReadouts& readouts) : out (readouts) {}

    /** K-weighting for the rate and the loudness windows (allocates); then reset. */
    void prepare (const StageSpec& spec);
    /** Averages, peak hold and loudness cleared, a pending meter reset dropped. */
    void reset() noexcept;

    /** Measures a stereo piece of the output against the input's figures of
        the same piece, publishes, and returns the output's figures. A meter
        reset the editor asked for is served first. */
    LevelFigures process (const juce::dsp::AudioBlock<const float>& piece, const LevelFigures& input) noexcept;

private:
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    void resetLoudness() noexcept;
    void serveMeterReset() noexcept;
    /** The windows' peaks, per channel, before and after the chain. */
    void publishPeaks (const LevelFigures& input, const LevelFigures& output) noexcept;
    /** The 400 ms averages over a piece of n samples: RMS, the largest peak, crest and correlation. */
    void publishAverages (const LevelFigures& input, const LevelFigures& output, const juce::dsp::AudioBlock<const float>& piece) noexcept;
    /** Width and balance over the windows. */
    void publishImage (const juce::dsp::AudioBlock<const float>& piece) noexcept;
    /** After a piece of n samples: a window that is full becomes the one before. */
    void moveWindows (int numSamples) noexcept;
    /** Every sample's K-weighted energy into the loudness, whose figures are published. */
    void publishLoudness (const juce::dsp::AudioBlock<const float>& piece) noexcept;
    float kWeighted (int channel, float y) noexcept { return kHighPass[channel].processSample (kShelf[channel].processSample (y)); }

    MeterReadouts& out;
    LoudnessMeter loudness;
    Coefficients::Ptr shelfCoefficients = new Coefficients (1.0f, 0.0f, 1.0f, 0.0f);
    Coefficients::Ptr highPassCoefficients = new Coefficients (1.0f, 0.0f, 1.0f, 0.0f);
    Filter kShelf[2] { Filter (shelfCoefficients), Filter (shelfCoefficients) };
    Filter kHighPass[2] { Filter (highPassCoefficients), Filter (highPassCoefficients) };

    /** What a window holds of the output's image and of the peaks. */
    struct Window
    {
        float inputPeaks[2] {};
        float outputPeaks[2] {};
        double mid = 0.0, side = 0.0, left = 0.0, right = 0.0;
    };

    double sampleRate = 48000.0;
    Window window, windowBefore;
    int windowLength = 1;
    int windowFilled = 0;
    float peakHold = 0.0f;
    double outMeanSquare = 0.0;
    double inChannelMeanSquare[2] {};
    double outChannelMeanSquare[2] {};
    double crossMean = 0.0;
};
} // namespace zarvek::bus
