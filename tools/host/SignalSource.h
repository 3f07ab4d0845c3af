#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace zarvek::host
{
struct Signal
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

/** Reads a WAV file, or generates "sine:FREQ:DBFS:SECONDS", "noise:DBFS:SECONDS",
    "music:DBFS:SECONDS" (a groove for listening)
    or "silence:SECONDS" (stereo, peak level in dBFS) at the given rate. A WAV
    file keeps its own rate; asking for another one is an error, as nothing here
    resamples. */
Signal loadSignal (const juce::String& spec, double requestedRate, bool rateWasGiven);

/** Writes 32-bit float WAV. */
void writeWav (const juce::String& path, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace zarvek::host
