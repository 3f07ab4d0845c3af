#pragma once

#include "HalfBandOversampler.h"
#include "ThiranAllPass.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::bus
{
/** The 4x oversampling around the bus saturator: two half-band stages and an
    all-pass (Thiran) fractional delay that rounds the path's latency up to a
    whole number of samples, so the dry branch can be lined up with a plain
    delay. */
class BusOversampler
{
public:
    /** Designs the four half-band filters (allocates). */
    BusOversampler();

    /** Both stages and the fractional delay for the spec's channels and block. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    /** n host-rate samples up to a view of 4n, valid until the next call. */
    juce::dsp::AudioBlock<float> processUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    /** The 4n oversampled samples (as processUp left them, changed in place)
        back down into the n samples of output, then the fractional delay. */
    void processDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** The whole path in host samples: a whole number. */
    float getTotalLatency() const noexcept { return totalLatency; }
    /** The all-pass delay: 0, or within 0.618..1.618 samples where the
        all-pass stays well-behaved. */
    float getFractionDelay() const noexcept { return fractionDelaySamples; }

    /** Latency of the two half-band stages at the host rate: stage 1 runs there,
        stage 2 at twice the rate. */
    float getHalfBandLatency() const noexcept { return stage1.getLatency() + stage2.getLatency() / 2.0f; }

private:
    HalfBandOversampler stage1, stage2;
    ThiranAllPass fractionalDelay;
    float fractionDelaySamples = 0.0f;
    float totalLatency = 0.0f;
};
} // namespace zarvek::bus
