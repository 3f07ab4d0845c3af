#pragma once

#include "GainMatch.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "output": its gain moves linearly, sample by sample, over 50 ms to the gain
    of each new value, as the dry/wet mix's gains do, so a change has no step
    whatever the host's block. In a bounce it follows the value a finished gain
    match holds until "output" itself moves (GainMatch). */
class OutputGainStage
{
public:
    explicit OutputGainStage (GainMatch& match) noexcept : gainMatch (match) {}

    /** The 50 ms ramp for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The gain jumps to its target. */
    void reset() noexcept { gain.setCurrentAndTargetValue (gain.getTargetValue()); }

    void setTargetDb (float dB) noexcept;

    /** Multiplies the first `channels` channels by the gain, sample by sample
        while it moves; a buffer marked clear is left so, the ramp moving on. */
    void process (juce::AudioBuffer<float>& buffer, int channels) noexcept;

    void follow (const ChainParameters& parameters) noexcept;
    /** The pass's channels at the gain, then bounded: one absurd finite sample
        must not leave the chain. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings&) noexcept;

    /** The gain the last pass ended on. */
    float getCurrentGain() const noexcept { return gain.getCurrentValue(); }

private:
    GainMatch& gainMatch;
    juce::SmoothedValue<float> gain { 1.0f };
};
} // namespace zarvek::pre
