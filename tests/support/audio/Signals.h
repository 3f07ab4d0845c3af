#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <random>

namespace zarvek::test
{
/** Writes amplitude x sin(2 pi f (firstSample + i) / rate) into every channel. */
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude, long long firstSample = 0)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * static_cast<double> (firstSample + i) / sampleRate;
        const auto value = static_cast<float> (amplitude * std::sin (phase));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, value);
    }
}

/** Stereo white noise, uniform within -level..level, the same for the same seed. */
inline juce::AudioBuffer<float> stereoNoise (int samples, unsigned seed, float level = 0.5f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> value (-level, level);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, value (generator));
    return buffer;
}

inline double rms (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** Steady-state gain in dB of a processor (fed mono blocks of blockSize) for a
    sine: runs `seconds`, measures the last quarter against the input. */
inline double sineResponseDb (const std::function<void (juce::AudioBuffer<float>&)>& process,
                              double frequency, double sampleRate, double seconds = 2.0, int blockSize = 512)
{
    const auto total = static_cast<long long> (seconds * sampleRate);
    const auto measureFrom = total - total / 4;
    juce::AudioBuffer<float> block (1, blockSize);
    double inputSum = 0.0, outputSum = 0.0;

    for (long long start = 0; start < total; start += blockSize)
    {
        fillSine (block, frequency, sampleRate, 0.5f, start);
        juce::AudioBuffer<float> input (block);
        process (block);
        for (int i = 0; i < blockSize; ++i)
            if (start + i >= measureFrom)
            {
                inputSum += static_cast<double> (input.getSample (0, i)) * input.getSample (0, i);
                outputSum += static_cast<double> (block.getSample (0, i)) * block.getSample (0, i);
            }
    }
    return 10.0 * std::log10 (outputSum / inputSum);
}
} // namespace zarvek::test
