#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace zarvek
{
/** The first sample at which any of the buffer's first numChannels channels is
    not 0; the buffer's length when there is none. */
inline int firstSoundIn (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int channels = std::min (numChannels, buffer.getNumChannels());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
            if (buffer.getSample (c, i) != 0.0f)
                return i;
    return buffer.getNumSamples();
}

/** How many samples at the buffer's end are 0 in each of its first numChannels channels. */
inline int silenceAtEnd (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int channels = std::min (numChannels, buffer.getNumChannels());
    for (int i = buffer.getNumSamples(); i > 0; --i)
        for (int c = 0; c < channels; ++c)
            if (buffer.getSample (c, i - 1) != 0.0f)
                return buffer.getNumSamples() - i;
    return buffer.getNumSamples();
}
} // namespace zarvek
