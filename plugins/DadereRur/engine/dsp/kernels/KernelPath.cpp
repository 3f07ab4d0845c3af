/*
 * Runs a character kernel on an oversampled copy of the audio, then brings the result back to the
 * host rate and delays it to a fixed total latency. An optional side signal takes the same route
 * through its own oversampler and delay, so both come out aligned. Call prepare before process;
 * the kernel states are shared with followAtHostRate, which skips oversampling and delay.
 */
#include "KernelPath.h"

#include "plugins/shared/dsp/DelaySizing.h"
#include "plugins/DadereRur/engine/dsp/oversampling/KernelOversampling.h"
#include "plugins/shared/dsp/SampleBound.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr int usualPathDelay = 2048;
    constexpr float dcBlockerHertz = 7.0f;

    // One-pole coefficient exp(-2π · 7 / rate): about 0.99908 at 48000 Hz, closer to 1 at higher
    // rates, so each rate needs its own value.
    float dcBlockerCoefficient (double rate) noexcept
    {
        return std::exp (-juce::MathConstants<float>::twoPi * dcBlockerHertz / static_cast<float> (rate));
    }

    // Works in place; finiteOrZero runs on the delay's output, just before the samples are handed
    // on.
    void delayCleaned (RingDelay& delay, int channel, float* samples, int count) noexcept
    {
        delay.process (channel, samples, samples, count);
        for (int i = 0; i < count; ++i)
            samples[i] = finiteOrZero (samples[i]);
    }
} // namespace

void KernelPath::prepare (const StageSpec& spec)
{
    const int channels = std::max (1, spec.numChannels);
    const int blockSize = std::max (1, spec.maximumBlockSize);
    numStages = oversamplingStagesFor (spec.sampleRate);
    mainOversampler = makeKernelOversampler (channels, numStages, blockSize);
    sideOversampler = makeKernelOversampler (channels, numStages, blockSize);
    const double oversampledRate = spec.sampleRate * getFactor();

    // Silence, not what the allocation held: it runs through the oversampler below.
    sideBuffer.setSize (channels, blockSize, false, true);
    // The side oversampler is only used to down-sample: the kernel writes its
    // side samples straight into the oversampler's own up-sampled block.
    sideUpsampled = sideOversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (sideBuffer));

    // With its oversampler the path is as late as the chain: the model's latency.
    const float pathDelay = spec.latency - getOversamplerLatency();
    // Both delays get the same remainder: with a latency of 100 and 60 spent in the oversampler,
    // each adds 40 samples.
    prepareDelay (kernelPathDelay, channels, pathDelay, usualPathDelay);
    prepareDelay (sidePathDelay, channels, pathDelay, usualPathDelay);

    coefficients = KernelCoefficients::forRate (oversampledRate);
    kernelDcCoefficient = dcBlockerCoefficient (oversampledRate);
    hostRateCoefficients = KernelCoefficients::forRate (spec.sampleRate);
    hostRateDcCoefficient = dcBlockerCoefficient (spec.sampleRate);
    // Must come last, since it also wipes what the priming pass above left in the side
    // oversampler.
    reset();
}

void KernelPath::reset() noexcept
{
    // Both oversamplers are made together in prepare, so one null test covers the pair.
    if (mainOversampler != nullptr)
    {
        mainOversampler->reset();
        sideOversampler->reset();
    }
    kernelPathDelay.reset();
    sidePathDelay.reset();
    sideBuffer.clear();
    states.fill ({});
    sidePathActive = false;
}

// Clears the side history only when switching from off to on, because it is not fed while off and
// would replay old audio. Repeated calls with true leave it running.
void KernelPath::useSide (bool shouldUse) noexcept
{
    if (shouldUse && ! sidePathActive)
    {
        sideOversampler->reset();
        sidePathDelay.reset();
    }
    sidePathActive = shouldUse;
}

float KernelPath::getOversamplerLatency() const noexcept
{
    return mainOversampler != nullptr ? mainOversampler->getLatencyInSamples() : 0.0f;
}

// Advances the same states as process, but with coefficients for the host rate; the activity value
// is dropped.
void KernelPath::followAtHostRate (juce::AudioBuffer<float>& buffer, int numChannels, CharacterId character, const KernelCourse& course) noexcept
{
    processCharacterKernel (character, hostRateCoefficients, hostRateDcCoefficient, buffer.getArrayOfWritePointers(), nullptr, numChannels,
                            buffer.getNumSamples(), states.data(), course);
}

float KernelPath::process (juce::AudioBuffer<float>& buffer, int numChannels, CharacterId character, const KernelCourse& course) noexcept
{
    const int passLength = buffer.getNumSamples();
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) passLength);

    auto up = mainOversampler->processSamplesUp (block);
    // Avoids reallocation as long as the pass fits the size set in prepare.
    sideBuffer.setSize (numChannels, passLength, false, false, true);

    // numChannels must not exceed maxChannels or the prepared channel count.
    float* upsampled[maxChannels] {};
    float* sides[maxChannels] {};
    for (int c = 0; c < numChannels; ++c)
    {
        upsampled[c] = up.getChannelPointer ((size_t) c);
        sides[c] = sideUpsampled.getChannelPointer ((size_t) c);
    }
    // A null side pointer tells the kernel that no side output is wanted.
    const float activity = processCharacterKernel (character, coefficients, kernelDcCoefficient, upsampled, sidePathActive ? sides : nullptr,
                                                   numChannels, (int) up.getNumSamples(), states.data(), course);

    if (sidePathActive)
    {
        juce::dsp::AudioBlock<float> side (sideBuffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) passLength);
        mainOversampler->processSamplesDownWith (*sideOversampler, block, side);
    }
    else
    {
        mainOversampler->processSamplesDown (block);
    }

    // The delays run after down-sampling, so their length counts host-rate samples.
    for (int c = 0; c < numChannels; ++c)
    {
        delayCleaned (kernelPathDelay, c, buffer.getWritePointer (c), passLength);
        if (sidePathActive)
            delayCleaned (sidePathDelay, c, sideBuffer.getWritePointer (c), passLength);
    }
    return activity;
}
} // namespace zarvek::pre
