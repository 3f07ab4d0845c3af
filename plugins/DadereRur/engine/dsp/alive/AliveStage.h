#pragma once

#include "AliveEngine.h"
#include "AliveSag.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"
#include "plugins/shared/dsp/StageSpec.h"

namespace zarvek::pre
{
/** "alive" before the characters: the console load of the other linked PREs
    (while mix link is on), then the sag pass, which raises the signal into
    kernel and model, or with "alive" off and settled the detector alone; then
    the level this PRE publishes to its console. */
class AliveStage
{
public:
    /** Allocates: the sag's delay by the spec's latency. Then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    void follow (const ChainParameters& parameters) noexcept { aliveOn = parameters.aliveOn(); }
    /** The console's alive factor for the coming block. */
    void setTarget (float factor) noexcept { engine.setTarget (factor); }

    void process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings& findings) noexcept;

    /** Behind the characters: takes the sag back off, delayed by the chain
        latency so both meet the same sample, in a pass where the sag ran. */
    void takeSagOff (juce::AudioBuffer<float>& pass, int numChannels) const noexcept;

    const AliveEngine& getEngine() const noexcept { return engine; }

private:
    AliveEngine engine;
    AliveSag sag;
    bool aliveOn = false;
    bool sagged = false;
};

} // namespace zarvek::pre
