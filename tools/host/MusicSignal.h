#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::host
{
/** A short, musical-ish stereo groove for listening tests: kick, bass line,
    a chord with overtones and hi-hats, two bars per four seconds, scaled to
    the given peak gain. */
void fillMusic (juce::AudioBuffer<float>& audio, double sampleRate, float peakGain);
} // namespace zarvek::host
