/*
 * Checks the embedded console impulse response twice: first byte by byte against the expected WAV
 * header, then as decoded samples. The first test fixes the exact layout, the second what a
 * convolution with it does to level and timing. Both use the constants below, so a new response of
 * another length or rate needs those changed first.
 */
#include "VuzizaDorResources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int irChannels = 2;
constexpr int irFrames = 4096;
constexpr double irRate = 96000.0;
// 44 header bytes plus 4096 frames x 2 channels x 4 bytes = 32812.
constexpr int irBytes = 32812;
constexpr int headerBytes = 44;

const char* irData() { return VuzizaDorResources::VuzizaDorConsoleImpulse96_wav; }

// Copies with memcpy since the offset need not be aligned for T; the bytes are taken in the
// machine's order, which matches WAV only on a little-endian host.
template <typename T>
T little (int at)
{
    T value;
    std::memcpy (&value, irData() + at, sizeof (T));
    return value;
}

TEST (ConsoleImpulseResponse, IsAPlainStereoFloatWavOfTheStatedSize)
{
    // Stops on a wrong size, so the header reads below stay inside the data.
    ASSERT_EQ (VuzizaDorResources::VuzizaDorConsoleImpulse96_wavSize, irBytes);
    EXPECT_EQ (std::memcmp (irData(), "RIFF", 4), 0);
    // RIFF counts the bytes after its first eight: 32804 here.
    EXPECT_EQ (little<std::uint32_t> (4), static_cast<std::uint32_t> (irBytes - 8));
    EXPECT_EQ (std::memcmp (irData() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ (little<std::uint32_t> (16), 16u);
    EXPECT_EQ (little<std::uint16_t> (20), 3u); // IEEE float
    EXPECT_EQ (little<std::uint16_t> (22), static_cast<std::uint16_t> (irChannels));
    EXPECT_EQ (little<std::uint32_t> (24), static_cast<std::uint32_t> (irRate));
    // Bytes per second: 96000 x 2 x 4 = 768000.
    EXPECT_EQ (little<std::uint32_t> (28), static_cast<std::uint32_t> (irRate * irChannels * 4));
    EXPECT_EQ (little<std::uint16_t> (32), static_cast<std::uint16_t> (irChannels * 4));
    EXPECT_EQ (little<std::uint16_t> (34), 32u);
    EXPECT_EQ (std::memcmp (irData() + 36, "data", 4), 0);
    EXPECT_EQ (little<std::uint32_t> (40), static_cast<std::uint32_t> (irBytes - headerBytes));
}

TEST (ConsoleImpulseResponse, ReadsThroughTheWavReaderAsALevelNeutralResponse)
{
    juce::WavAudioFormat format;
    // The stream reads the embedded bytes in place without a copy; the reader takes ownership of
    // it, and the final true deletes it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (
        new juce::MemoryInputStream (irData(), static_cast<size_t> (VuzizaDorResources::VuzizaDorConsoleImpulse96_wavSize), false),
        true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (irChannels));
    EXPECT_EQ (reader->sampleRate, irRate);
    EXPECT_EQ (reader->lengthInSamples, irFrames);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> response (irChannels, irFrames);
    ASSERT_TRUE (reader->read (&response, 0, irFrames, 0, true, true));

    for (int channel = 0; channel < irChannels; ++channel)
    {
        const float* samples = response.getReadPointer (channel);
        double area = 0.0;
        int peakAt = 0;
        for (int i = 0; i < irFrames; ++i)
        {
            ASSERT_TRUE (std::isfinite (samples[i]));
            // The sum of the samples is the gain for a constant signal, so 1.0 means unchanged
            // level at the lowest frequencies.
            area += samples[i];
            // The strict comparison keeps the earliest of equal peaks.
            if (std::abs (samples[i]) > std::abs (samples[peakAt]))
                peakAt = i;
        }
        // The convolution keeps the level and adds no delay of its own.
        EXPECT_NEAR (area, 1.0, 1.0e-3) << "channel " << channel;
        EXPECT_LT (peakAt, 4) << "channel " << channel;
        EXPECT_LT (std::abs (samples[irFrames - 1]), 1.0e-6f) << "the response must have died away";
    }
}
} // namespace
