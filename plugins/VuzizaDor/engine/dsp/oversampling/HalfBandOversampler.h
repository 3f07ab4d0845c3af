#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace zarvek::bus
{
/** An equiripple half-band low-pass as the polyphase code uses it: every other
    tap is zero except the centre one, and the taps are symmetric, so only the
    even taps below the centre are kept. */
struct HalfBandFilter
{
    int order = 0;             ///< taps - 1: a multiple of 4 plus 2
    int half = 0;              ///< order / 2, odd: the centre tap's index
    float centre = 0.5f;       ///< the centre tap
    std::vector<float> evenTaps; ///< taps 0, 2, 4, ... below the centre

    /** The framework's equiripple half-band design for a normalised transition
        width and a (negative) stop-band attenuation in dB. Allocates. */
    static HalfBandFilter design (float transitionWidth, float attenuationDb);
};

/** One 2x stage: a polyphase half-band interpolator that doubles the rate of a
    block, and a polyphase half-band decimator that halves it again. Each
    direction has its own filter; together they delay by
    (up order + down order) / 4 samples at the input rate. */
class HalfBandOversampler
{
public:
    /** Designs both filters (allocates). */
    HalfBandOversampler (float upTransitionWidth, float upAttenuationDb, float downTransitionWidth, float downAttenuationDb);

    /** Buffers for the spec's channels and blocks of up to its maximum block
        size at the input rate; then reset. */
    void prepare (const StageSpec& spec);
    /** Every history silent. */
    void reset() noexcept;

    /** Doubles the rate of n input samples per channel (n at most the prepared
        block): the result is a view of 2n samples, valid until the next call. */
    juce::dsp::AudioBlock<float> processUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Halves the rate of the 2n samples in the oversampled buffer (as the last
        processUp left them, or changed in place) into the n samples of output. */
    void processDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** The first numSamples (at most twice the prepared block) of the
        oversampled buffer: where a stage above writes its decimated output. */
    juce::dsp::AudioBlock<float> getOversampled (int numSamples) noexcept;

    /** In samples at the input rate. */
    float getLatency() const noexcept { return static_cast<float> (up.order + down.order) / 4.0f; }

    const HalfBandFilter& getUpFilter() const noexcept { return up; }
    const HalfBandFilter& getDownFilter() const noexcept { return down; }

private:
    HalfBandFilter up, down;
    juce::AudioBuffer<float> oversampled;
    juce::AudioBuffer<float> upState;      ///< per channel: up.half samples of history, then the block
    juce::AudioBuffer<float> downState;    ///< per channel: the even samples, down.half of history first
    juce::AudioBuffer<float> downOddState; ///< per channel: the odd samples, delayed to the centre tap
    juce::AudioBuffer<float> evenWork;     ///< per channel: the interpolator's even outputs as they are summed
    int maxBlock = 0;
};
} // namespace zarvek::bus
