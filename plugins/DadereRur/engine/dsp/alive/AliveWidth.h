#pragma once

#include "AliveEngine.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/DadereRur/engine/parameters/ChainParameters.h"

namespace zarvek::pre
{
/** With a console alive factor above 1, a faint stereo difference above
    700 Hz: one side's upper band is raised, the other's lowered. */
class AliveWidth : public SlewedAmount
{
public:
    /** The ramp and the 700 Hz band for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** Neutral: amount 1, the band filters cleared. */
    void reset() noexcept;

    /** Per pass: amount max(console factor, 1) while "alive" is on, else 1;
        the side that is raised is the character's. */
    void configure (float toneAlive, bool aliveOn, CharacterId character) noexcept;
    /** After configure, while the preamp changes: the side raised moves to the
        incoming character's by its share of each sample (null: none yet). */
    void followChange (CharacterId incoming, const float* incomingShares) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    void follow (const ChainParameters& parameters) noexcept { aliveOn = parameters.aliveOn(); }
    /** A stereo pass at the console's factor and the heard character, and while
        the preamp changes the incoming one's; a mono pass is left as it is. */
    void process (juce::AudioBuffer<float>& pass, const PassContext& context, const PassFindings& findings) noexcept;

    bool isActive() const noexcept { return active; }

private:
    void clearStates() noexcept;

    double coefficient = 0.0;
    double sign = 1.0;
    double incomingSign = 1.0;
    const float* shares = nullptr;
    double leftFirst = 0.0, rightFirst = 0.0, leftSecond = 0.0, rightSecond = 0.0;
    bool active = false;
    bool aliveOn = false;
};
} // namespace zarvek::pre
