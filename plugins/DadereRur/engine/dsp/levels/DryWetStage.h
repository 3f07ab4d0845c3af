#pragma once

#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "mix": the processed pass against the dry input delayed by the chain
    latency, by the linear rule (dry 1 - mix, wet mix), each gain ramped over
    50 ms. juce::dsp::DryWetMixer's arithmetic, on a ring delay that runs a
    pass at a time. "mix" is thus smoothed twice: the chain's controls move it
    once per pass over 30 ms, as they move every control, and these gains ramp
    to each pass's value over their own 50 ms, sample by sample, which is what
    keeps a pass from starting with a step. Both stay because together they are
    the sound of a Mix move that hosts have recorded; either alone would change it. */
class DryWetStage
{
public:
    /** Allocates: the dry signal is delayed by the spec's latency. Then reset. */
    void prepare (const StageSpec& spec);
    /** The gains at their targets, the dry delay silent. */
    void reset() noexcept;

    /** 0 dry to 1 wet, limited to that range. */
    void setMix (float wetProportion) noexcept;

    /** The pass's dry input, before the chain changes it. */
    void pushDry (const juce::AudioBuffer<float>& dry, int numChannels) noexcept;

    /** Mixes the delayed dry input of the last push into the processed pass. */
    void mixWet (juce::AudioBuffer<float>& wet, int numChannels) noexcept;

    /** The chain's dry copy, mixed in at the pass's mix. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings&) noexcept;

private:
    RingDelay dryDelay;
    juce::AudioBuffer<float> delayedDry;
    juce::SmoothedValue<float> dryGain, wetGain;
};
} // namespace zarvek::pre
