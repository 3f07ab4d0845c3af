#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::host
{
/** Figures that stand in for a first listen: level, DC and clicks, over the finite samples;
    samples that are not numbers or infinite are counted apart, never taken for silence. */
struct AudioAnalysis
{
    long nonFiniteSamples = 0;
    double rmsDb = -200.0;
    double peakDb = -200.0;
    /** The largest channel mean, relative to full scale. */
    double dc = 0.0;
    /** The largest jump between neighbouring samples... */
    double largestStep = 0.0;
    /** ...over the jump that only 1 in 1000 exceed: a click stands out far above 1. */
    double stepRatio = 0.0;
};

AudioAnalysis analyse (const juce::AudioBuffer<float>& audio);
} // namespace zarvek::host
