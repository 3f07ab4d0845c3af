#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace zarvek::bench
{
/** A musical-ish program at the rate: a plucked bass line under a two-note chord,
    the right channel a little quieter; the block holds the samples from firstSample on. */
inline void fillProgram (juce::AudioBuffer<float>& block, long long firstSample, double rate)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const double t = static_cast<double> (firstSample + i) / rate;
        const double pluck = std::exp (-std::fmod (t * 2.0, 1.0) * 4.0);
        const auto value = static_cast<float> (0.4 * std::sin (twoPi * 55.0 * t) * pluck
                                               + 0.2 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.2 * t)));
        block.setSample (0, i, value);
        if (block.getNumChannels() > 1)
            block.setSample (1, i, value * 0.9f);
    }
}
} // namespace zarvek::bench
