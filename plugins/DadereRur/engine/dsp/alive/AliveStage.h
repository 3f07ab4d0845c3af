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

    void process (juce::AudioBuffer<float>& pass, PassContext& context) noexcept;

    /** The sag ran in the last pass: its post-gain must follow behind the characters. */
    bool didSag() const noexcept { return sagged; }
    const AliveSag& getSag() const noexcept { return sag; }
    const AliveEngine& getEngine() const noexcept { return engine; }

private:
    AliveEngine engine;
    AliveSag sag;
    bool aliveOn = false;
    bool sagged = false;
};

/** Takes the sag back off the characters' sound, delayed by the chain latency
    so both meet the same sample, in a pass where the sag ran. */
class AlivePostGain
{
public:
    explicit AlivePostGain (const AliveStage& aliveStage) : alive (aliveStage) {}

    void process (juce::AudioBuffer<float>& pass, PassContext& context) const noexcept
    {
        if (alive.didSag())
            alive.getSag().applyPostGain (pass, context.numChannels);
    }

private:
    const AliveStage& alive;
};
} // namespace zarvek::pre
