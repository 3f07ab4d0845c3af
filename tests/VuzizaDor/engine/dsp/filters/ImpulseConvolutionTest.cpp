/*
 * Runs seeded noise through the convolution and holds the result against three references: itself
 * under other call lengths, a plain double-precision sum, and a freshly prepared instance. The
 * first two checks go through one table of responses whose lengths sit around the border between
 * head and tail, each built as decaying noise. A shared helper prepares a new convolution for each
 * run and feeds it a copy of the input piece by piece, so no state passes from one run to the
 * next. The reset check drives its own instance, because it needs one that has already heard
 * something else.
 */
#include "plugins/VuzizaDor/engine/dsp/filters/ImpulseConvolution.h"
#include "support/audio/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using zarvek::StageSpec;
using zarvek::bus::ImpulseConvolution;

// Every convolution here is prepared for this block size, so no entry in a list of call lengths
// may exceed it.
constexpr int largestCall = 512;
// Not a multiple of 512: nine full calls make 4608 samples and the last one carries 392.
constexpr int signalLength = 5000;

/** A decaying random response of one or two channels. */
juce::AudioBuffer<float> responseOf (int channels, int length)
{
    auto response = zarvek::test::stereoNoise (length, 5, 0.5f);
    // The true keeps the noise while the buffer shrinks to one channel for the mono case.
    response.setSize (channels, length, true);
    // The last tap is still scaled by about e^-4, or 0.018, so late taps keep a share in the
    // output.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            response.setSample (c, i, response.getSample (c, i) * std::exp (-4.0f * static_cast<float> (i) / static_cast<float> (length)));
    return response;
}

/** The signal through a freshly prepared convolution, in calls of the given lengths, repeated. */
juce::AudioBuffer<float> convolve (const juce::AudioBuffer<float>& response, const juce::AudioBuffer<float>& input, const std::vector<int>& calls)
{
    ImpulseConvolution convolution;
    convolution.prepare (response, StageSpec { 48000.0, largestCall, 2 });
    // Processing is in place, so the caller's input is copied and can serve again for the next
    // run.
    juce::AudioBuffer<float> output (input);
    size_t call = 0;
    for (int start = 0; start < output.getNumSamples(); ++call)
    {
        // The list repeats until the signal is used up: 63, 64, 65, 63 and so on, the last call
        // cut to what remains. Entries must be positive, as a zero would never advance start.
        const int length = std::min (calls[call % calls.size()], output.getNumSamples() - start);
        convolution.process (juce::dsp::AudioBlock<float> (output).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)));
        start += length;
    }
    return output;
}

struct ResponseCase
{
    const char* what;
    int channels;
    int length;
};

const ResponseCase responses[] = {
    { "stereo, head and tail", 2, 1000 },
    { "mono, for both channels", 1, 1000 },
    { "shorter than the head", 2, 10 },
    { "exactly the head", 2, ImpulseConvolution::headLength },
    { "one tap into the tail", 2, ImpulseConvolution::headLength + 1 },
};

/** However the input is cut into calls, every output sample is the same to
    the bit: the partitioned part transforms only its own whole blocks, the
    head sums each sample alike. */
TEST (ImpulseConvolution, CallsOfAnyLengthGiveTheSameBits)
{
    const auto input = zarvek::test::stereoNoise (signalLength, 9);
    for (const auto& r : responses)
    {
        SCOPED_TRACE (r.what);
        const auto response = responseOf (r.channels, r.length);
        const auto whole = convolve (response, input, { largestCall });
        for (const auto& calls : { std::vector<int> { 1 }, { 7 }, { 63, 64, 65 }, { 480, 32 }, { 2, 511, 1, 300 } })
        {
            const auto cut = convolve (response, input, calls);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < signalLength; ++i)
                    ASSERT_EQ (cut.getSample (c, i), whole.getSample (c, i)) << calls.front() << ": " << c << " " << i;
        }
    }
}

/** Without latency, against the plain sum over the response in double
    precision: within 1e-5 of the largest output. */
TEST (ImpulseConvolution, IsTheDirectSumWithoutLatency)
{
    const auto input = zarvek::test::stereoNoise (signalLength, 13);
    for (const auto& r : responses)
    {
        SCOPED_TRACE (r.what);
        const auto response = responseOf (r.channels, r.length);
        const auto output = convolve (response, input, { 100 });
        for (int c = 0; c < 2; ++c)
        {
            // A mono response has only channel 0, which is then expected on both outputs.
            const float* h = response.getReadPointer (std::min (c, r.channels - 1));
            const float* x = input.getReadPointer (c);
            std::vector<double> expected (static_cast<size_t> (signalLength));
            // Input before the first sample counts as silence. The k = 0 term puts h[0] x[n] into
            // output n itself, so a delay of even one sample would show.
            for (int n = 0; n < signalLength; ++n)
                for (int k = 0; k <= n && k < r.length; ++k)
                    expected[static_cast<size_t> (n)] += static_cast<double> (h[k]) * x[n - k];
            // Compared by magnitude, so a negative peak also sets the tolerance.
            const double largest = std::abs (*std::max_element (expected.begin(), expected.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); }));
            for (int n = 0; n < signalLength; ++n)
                ASSERT_NEAR (output.getSample (c, n), expected[static_cast<size_t> (n)], 1.0e-5 * largest) << c << " " << n;
        }
    }
}

/** A reset forgets the input: the next output is what a fresh convolution gives. */
TEST (ImpulseConvolution, ResetForgetsTheInput)
{
    const auto response = responseOf (2, 1000);
    const auto input = zarvek::test::stereoNoise (2000, 21);
    ImpulseConvolution convolution;
    convolution.prepare (response, StageSpec { 48000.0, largestCall, 2 });
    // These 300 samples through 1000 taps would ring on into the next 999 outputs if the reset
    // left them behind.
    auto noise = zarvek::test::stereoNoise (300, 3, 1.0f);
    convolution.process (juce::dsp::AudioBlock<float> (noise));
    convolution.reset();

    juce::AudioBuffer<float> again (input);
    // Cut as the helper cuts it, 512 three times and then 464, so both runs see the same calls.
    for (int start = 0; start < again.getNumSamples(); start += largestCall)
        convolution.process (juce::dsp::AudioBlock<float> (again).getSubBlock (static_cast<size_t> (start),
                                                                             static_cast<size_t> (std::min (largestCall, again.getNumSamples() - start))));
    const auto fresh = convolve (response, input, { largestCall });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < again.getNumSamples(); ++i)
            ASSERT_EQ (again.getSample (c, i), fresh.getSample (c, i)) << c << " " << i;
}
} // namespace
