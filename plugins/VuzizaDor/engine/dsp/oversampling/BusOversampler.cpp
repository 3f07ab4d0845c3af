#include "BusOversampler.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    // Each stage's (normalised transition width, stop-band attenuation in dB):
    // stage 1 runs at the host rate and takes the steep filters, stage 2 at
    // twice the rate, where the saturator's harmonics have room, gentler ones.
    constexpr float stage1UpWidth = 0.05f, stage1UpAttenuation = -90.0f;
    constexpr float stage1DownWidth = 0.06f, stage1DownAttenuation = -75.0f;
    constexpr float stage2UpWidth = 0.1f, stage2UpAttenuation = -80.0f;
    constexpr float stage2DownWidth = 0.12f, stage2DownAttenuation = -65.0f;

    /** Below this fraction a Thiran all-pass responds poorly: a whole sample is added. */
    constexpr float smallestThiranFraction = 0.618f;

    /** The all-pass delay that makes `latency` whole. */
    float fractionToWhole (float latency) noexcept
    {
        float g = 1.0f - (latency - std::floor (latency));
        if (juce::approximatelyEqual (g, 1.0f))
            return 0.0f;
        return g < smallestThiranFraction ? g + 1.0f : g;
    }
} // namespace

BusOversampler::BusOversampler()
    : stage1 (stage1UpWidth, stage1UpAttenuation, stage1DownWidth, stage1DownAttenuation),
      stage2 (stage2UpWidth, stage2UpAttenuation, stage2DownWidth, stage2DownAttenuation)
{
}

void BusOversampler::prepare (const StageSpec& spec)
{
    const int block = std::max (1, spec.maximumBlockSize);
    stage1.prepare (spec);
    auto doubled = spec;
    doubled.maximumBlockSize = 2 * block;
    stage2.prepare (doubled);

    const float halfBand = getHalfBandLatency();
    fractionDelaySamples = fractionToWhole (halfBand);
    totalLatency = halfBand + fractionDelaySamples;

    fractionalDelay.setDelay (fractionDelaySamples);
    reset();
}

void BusOversampler::reset() noexcept
{
    stage1.reset();
    stage2.reset();
    fractionalDelay.reset();
}

juce::dsp::AudioBlock<float> BusOversampler::processUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto twice = stage1.processUp (input);
    return stage2.processUp (twice);
}

void BusOversampler::processDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    // Stage 1's oversampled buffer takes stage 2's output: it is stage 2's input rate.
    auto twice = stage1.getOversampled (2 * static_cast<int> (output.getNumSamples()))
                     .getSubsetChannelBlock (0, output.getNumChannels());
    stage2.processDown (twice);
    stage1.processDown (output);

    if (fractionDelaySamples > 0.0f)
    {
        const int channels = std::min (static_cast<int> (output.getNumChannels()), ThiranAllPass::maxChannels);
        for (int c = 0; c < channels; ++c)
            fractionalDelay.process (c, output.getChannelPointer (static_cast<size_t> (c)), static_cast<int> (output.getNumSamples()));
    }
}
} // namespace zarvek::bus
