#include "plugins/VuzizaDor/engine/dsp/filters/ImpulseResponseResampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using zarvek::bus::resampleImpulseResponse;

constexpr int responseLength = 4096;
constexpr double storedRate = 96000.0;

/** A stereo response like a console's: a click and a short decaying tail, area 1 per channel. */
juce::AudioBuffer<float> consoleLikeResponse()
{
    juce::AudioBuffer<float> response (2, responseLength);
    response.clear();
    double area[2] {};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 400; ++i)
        {
            const float value = std::exp (-i / (40.0f + 10.0f * c)) * (i % 2 == 0 ? 1.0f : 0.6f);
            response.setSample (c, i, value);
            area[c] += value;
        }
    for (int c = 0; c < 2; ++c)
        response.applyGain (c, 0, responseLength, static_cast<float> (1.0 / area[c]));
    return response;
}

double areaOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample (channel, i);
    return sum;
}

struct RateCase
{
    double destination;
    int offset, length;
};

/** Offsets and lengths worked from the kernel's half-length h (ceil (64 f) input
    samples when converting down, 24 when up) with f = 96 kHz / destination:
    offset = ceil (h / f), length = ceil (4096 / f) + 2 offset + 1. */
TEST (ImpulseResponseResampler, OffsetsAndLengthsFollowTheKernel)
{
    const RateCase cases[] = {
        { 96000.0, 0, 4096 },   // a copy
        { 48000.0, 64, 2177 },  // f 2: h 128, 2048 + 129
        { 44100.0, 65, 2013 },  // f 2.17687: h 140, 1882 + 131
        { 32000.0, 64, 1495 },  // f 3: h 192, 1366 + 129
        { 192000.0, 48, 8289 }, // f 0.5: h 24, 8192 + 97
    };

    const auto response = consoleLikeResponse();
    for (const auto& c : cases)
    {
        const auto resampled = resampleImpulseResponse (response, storedRate, c.destination);
        EXPECT_EQ (resampled.offset, c.offset) << c.destination;
        EXPECT_EQ (resampled.buffer.getNumSamples(), c.length) << c.destination;
        EXPECT_EQ (resampled.buffer.getNumChannels(), 2) << c.destination;
    }
}

TEST (ImpulseResponseResampler, EqualRatesGiveACopy)
{
    const auto response = consoleLikeResponse();
    const auto copy = resampleImpulseResponse (response, storedRate, storedRate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < responseLength; ++i)
            ASSERT_EQ (copy.buffer.getSample (c, i), response.getSample (c, i));
}

/** The convolution's gain stays the same at any rate: the area under the
    response is kept (at twice the rate each sample carries half). */
TEST (ImpulseResponseResampler, KeepsTheAreaAtEveryRate)
{
    const auto response = consoleLikeResponse();
    for (const double rate : { 8000.0, 32000.0, 44100.0, 48000.0, 88200.0, 192000.0, 768000.0 })
    {
        const auto resampled = resampleImpulseResponse (response, storedRate, rate);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (areaOf (resampled.buffer, c), 1.0, 2.0e-3) << rate << " channel " << c;
    }
}

/** A click at input sample i lands at offset + i / f, with nothing before the
    lead-in's end but the kernel's own ringing. */
TEST (ImpulseResponseResampler, AClickLandsAfterTheLeadIn)
{
    juce::AudioBuffer<float> click (1, 512);
    click.clear();
    click.setSample (0, 200, 1.0f);

    struct Case { double destination; int expectedAt; };
    const Case cases[] = { { 48000.0, 64 + 100 }, { 192000.0, 48 + 400 }, { 32000.0, 64 + 67 } };
    for (const auto& c : cases)
    {
        const auto resampled = resampleImpulseResponse (click, storedRate, c.destination);
        const float* y = resampled.buffer.getReadPointer (0);
        int peakAt = 0;
        for (int i = 0; i < resampled.buffer.getNumSamples(); ++i)
            if (std::abs (y[i]) > std::abs (y[peakAt]))
                peakAt = i;
        EXPECT_EQ (peakAt, c.expectedAt) << c.destination;
    }
}
} // namespace
