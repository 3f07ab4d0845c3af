#pragma once

#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** "mix": the processed pass against the dry input delayed by the chain
    latency, by the linear rule (dry 1 - mix, wet mix), each sample at the mix
    of its place on the course the chain's controls give it (already smoothed
    over 30 ms there), so that a move of "mix" sounds the same in any passes.
    juce::dsp::DryWetMixer's arithmetic, on a ring delay that runs a pass at a time. */
class DryWetStage
{
public:
    /** Allocates: the dry signal is delayed by the spec's latency. Then reset. */
    void prepare (const StageSpec& spec);
    /** The dry delay silent. */
    void reset() noexcept;

    /** The pass's dry input, before the chain changes it. */
    void pushDry (const juce::AudioBuffer<float>& dry, int numChannels) noexcept;

    /** Mixes the delayed dry input of the last push into the processed pass
        along the mix's course, 0 dry to 1 wet, limited to that range. */
    void mixWet (juce::AudioBuffer<float>& wet, int numChannels, const PieceRamp& mix) noexcept;

    /** The chain's dry copy, mixed in at the pass's mix. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings&) noexcept;

private:
    RingDelay dryDelay;
    juce::AudioBuffer<float> delayedDry;
};
} // namespace zarvek::pre
