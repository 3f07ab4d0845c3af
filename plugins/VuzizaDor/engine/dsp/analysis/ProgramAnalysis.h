#pragma once

#include "plugins/VuzizaDor/engine/dsp/levels/LevelFigures.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::bus
{
/** The console load from the linked PREs' telemetry: 1 - e^(-0.34 x level sum),
    the sum taken to at most 16; 0 without a PRE. One PRE at full level gives
    0.288. */
float consoleLoadFrom (float levelSum, int preCount) noexcept;

/** How full and loud the programme is, estimated over 10 ms hops from the
    chain's input: level, crest and low-frequency share, plus the mean console
    load of the hop, smoothed into programMix (55 ms up, 620 ms down). */
class ProgramAnalysis
{
public:
    /** The hop at a rate: 10 ms, at least one sample. */
    static int hopFor (double sampleRate) noexcept;

    /** Hop length and coefficients for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** programMix 0, the window empty. */
    void reset() noexcept;

    /** Samples the current window still needs before it closes. */
    int samplesToHop() const noexcept { return analysisHop - analysisCount; }
    /** Samples the current window holds: where the next piece starts in its hop. */
    int samplesInHop() const noexcept { return analysisCount; }
    int getHop() const noexcept { return analysisHop; }

    /** Adds a stereo piece to the window and returns its figures (the samples
        cleaned and clamped as the chain's stages hand them on). */
    LevelFigures addInput (const juce::AudioBuffer<float>& piece) noexcept;

    /** Adds a console load, weighted by the samples it stands for. */
    void addLoad (float consoleLoad, int numSamples) noexcept { analysisLoadSum += static_cast<double> (consoleLoad) * numSamples; }

    /** When the window is full: updates programMix and starts a new window. */
    void closeWindowIfFull() noexcept;

    float getProgramMix() const noexcept { return programMix; }

private:
    void clearWindow() noexcept;

    float programMix = 0.0f;
    int analysisHop = 1;
    int analysisCount = 0;
    // Summed per channel and sample, so a window cut in pieces adds up as one.
    double analysisSumSquares[2] {};
    double analysisSumLowSquares[2] {};
    double analysisLoadSum = 0.0;
    float analysisPeak = 0.0f;
    float analysisLowpassCoef = 0.0f;
    float analysisLowpass[2] {};
    float programMixAttack = 0.0f, programMixRelease = 0.0f;
};
} // namespace zarvek::bus
