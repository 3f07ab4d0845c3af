#pragma once

#include "AliveEngine.h"
#include "plugins/DadereRur/engine/dsp/pass/CharacterPush.h"
#include "plugins/DadereRur/engine/dsp/pass/PassContext.h"
#include "plugins/shared/dsp/RingDelay.h"

#include <juce_dsp/juce_dsp.h>

namespace zarvek::pre
{
/** The alive engine's per-sample passes over a chain pass: the sag, which
    raises the signal into kernel and model by 1 / e and keeps 1 - e for the
    post-gain, delayed by the chain latency so both meet the same sample; or,
    with "alive" off and settled, only the level detector. */
/** How hard the detector hears sample i of a pass of n: 1 + 1.5 x headroom
    used + input heat, where their courses stand at that sample. */
double aliveDriveScale (const CharacterPush& push, int i, int n) noexcept;

class AliveSag
{
public:
    static constexpr int numChannels = 2;

    /** Allocates: the sag gain is delayed by the spec's latency (it may be
        fractional; any supported rate fits). Then reset. */
    void prepare (const StageSpec& spec);
    /** No sag pending: the delayed gain reads unity. */
    void reset() noexcept;

    /** Runs the sag pass while "alive" is on, fading, or within its tail,
        else the detector pass. Returns whether the sag ran: then the
        post-gain must follow behind the model. The push sets how hard the
        detector hears each sample (aliveDriveScale).
        With a takeover the engine takes that character's constants from its sample on. */
    bool process (AliveEngine& engine, juce::AudioBuffer<float>& buffer, int channels, bool aliveOn, const CharacterPush& push,
                  const std::optional<CharacterTakeover>& takeover = std::nullopt) noexcept;

    /** Takes the sag of the last sag pass back off the blended signal. */
    void applyPostGain (juce::AudioBuffer<float>& buffer, int channels) const noexcept;

    float getDelay() const noexcept { return aliveGainDelay.getDelay(); }
    int getTailSamples() const noexcept { return aliveTailSamples; }

private:
    /** One tick of the engine per sample; with sag the signal is raised by 1 / e
        and 1 - e recorded for the post-gain, else only the detector listens. */
    void runPass (AliveEngine& engine, juce::AudioBuffer<float>& buffer, int channels, bool aliveOn, const CharacterPush& push,
                  const std::optional<CharacterTakeover>& takeover, bool sag) noexcept;

    RingDelay aliveGainDelay;
    juce::AudioBuffer<float> aliveGainBuffer;
    int aliveTailSamples = 0;
};
} // namespace zarvek::pre
