#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::bus
{
/** An impulse response at another rate, after a lead-in of silence. */
struct ResampledImpulse
{
    juce::AudioBuffer<float> buffer;
    int offset = 0; ///< samples of lead-in at the destination rate: the delay it adds
};

/** Converts an impulse response (one or two channels) offline with a
    Blackman-windowed sinc, scaled so that its area, the convolution's gain,
    stays the same at any rate. Equal rates give a copy with no offset.
    Allocates the result. */
ResampledImpulse resampleImpulseResponse (const juce::AudioBuffer<float>& input, double sourceRate, double destinationRate);
} // namespace zarvek::bus
