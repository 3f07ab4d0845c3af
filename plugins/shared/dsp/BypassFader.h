#pragma once

#include "FirstBlock.h"
#include "RingDelay.h"
#include "StageSpec.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek
{
/** Crossfades between the chain's output and the input delayed by the reported
    latency, so host bypass and console A/B never click and never shift the
    signal in time. Hands the chain passes of at most the prepared block size. */
class BypassFader
{
public:
    static constexpr int maxChannels = 2;

    /** Allocates: passes of the spec's block size, the dry copy delayed by its
        latency rounded (as the host is told). Then reset. */
    void prepare (const StageSpec& spec);
    /** The wet gain at its target without a ramp, the dry delay silent. */
    void reset() noexcept;
    /** Wet (the chain) or dry: the target a prepare or reset starts at, and
        what a block's process ramps to. */
    void setWet (bool wet) noexcept;

    /** Cleans non-finite input samples to 0, then, pass by pass, runs
        runChain (sub-buffer) while the wet path is audible, or
        runDry (sub-buffer, delayed dry buffer) once it is not, and mixes the
        delayed dry signal in by the wet gain. The first block after a prepare or
        reset takes its state at once, without a ramp. Leaves the buffer untouched
        when not prepared, empty or without one or two channels. */
    template <typename RunChain, typename RunDry>
    void process (juce::AudioBuffer<float>& buffer, bool processWet, RunChain&& runChain, RunDry&& runDry) noexcept;

    /** The ramp has ended on this block's target (1 wet, 0 dry). */
    bool isSettled (bool processWet) const noexcept;

    int getMaxChunkSamples() const noexcept { return maxChunkSamples; }
    /** The current pass's input delayed by the latency: what runChain's pass
        is heard against (valid inside runChain). */
    const juce::AudioBuffer<float>& getDelayedDry() const noexcept { return dryBuffer; }
    float getWetGain() const noexcept { return wetGain.getCurrentValue(); }

private:
    int channelsFor (const juce::AudioBuffer<float>& buffer) const noexcept;
    void delayDry (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length) noexcept;
    void mix (juce::AudioBuffer<float>& pass, int numChannels) noexcept;

    int maxChunkSamples = 0;
    juce::AudioBuffer<float> dryBuffer;
    RingDelay dryDelay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetGain;
    FirstBlock firstBlock;
};

template <typename RunChain, typename RunDry>
void BypassFader::process (juce::AudioBuffer<float>& buffer, bool processWet, RunChain&& runChain, RunDry&& runDry) noexcept
{
    const int numChannels = channelsFor (buffer);
    if (numChannels == 0)
        return;

    setWet (processWet);
    if (firstBlock.begin())
        wetGain.setCurrentAndTargetValue (wetGain.getTargetValue());

    for (int start = 0; start < buffer.getNumSamples(); start += maxChunkSamples)
    {
        const int length = juce::jmin (maxChunkSamples, buffer.getNumSamples() - start);
        delayDry (buffer, numChannels, start, length);

        // Refers to the host's channels: no allocation for up to 32 channels.
        juce::AudioBuffer<float> pass (buffer.getArrayOfWritePointers(), numChannels, start, length);
        if (processWet || wetGain.getCurrentValue() > 0.0f)
            runChain (pass);
        else
            runDry (static_cast<const juce::AudioBuffer<float>&> (pass), static_cast<const juce::AudioBuffer<float>&> (dryBuffer), length);

        mix (pass, numChannels);
    }
}
} // namespace zarvek
