#pragma once

#include "CharacterVoice.h"
#include "plugins/DadereRur/engine/dsp/model/CharacterModels.h"
#include "plugins/DadereRur/engine/dsp/pass/VoiceSettings.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace zarvek::pre
{
/** Brings the incoming voice of a change of preamp level with the live signal
    before it is heard, from the input the voices heard: its model first runs
    alone over the last 60 ms before the change (what it remembers of the past),
    then the whole voice over the samples from the change to the end of the
    warm-up, all unheard, at the drive and quality the change started with.
    The work is spread evenly over the passes of the warm-up, so that no pass
    carries all of it; what the voice computes does not depend on where the passes
    end. */
class IncomingPriming
{
public:
    static constexpr int maxChannels = 2;

    /** Allocates: room for the model's memory, the warm-up (in samples) and a
        pass of the spec's block size. Then reset. */
    void prepare (const StageSpec& spec, int warmUpLength);
    /** Nothing heard yet: silence before the first pass. */
    void reset() noexcept;

    /** Every pass, before the voices run: what they hear. */
    void append (const juce::AudioBuffer<float>& pass, int numChannels) noexcept;

    /** A change starts with the pass just appended: the incoming voice, started
        from rest, is primed at the settings' values at the pass's start. */
    void begin (const VoiceSettings& settings) noexcept;

    /** Runs the voice's share of the priming due by the end of the pass just
        appended. Returns where in that pass the voice goes on live: 0 when it
        was level before the pass, the pass length while it is not yet. */
    int catchUp (CharacterVoice& voice, CharacterModels& models) noexcept;

    /** Samples of input before a change that its model runs over. */
    int getMemoryLength() const noexcept { return memoryLength; }

private:
    /** length samples of what was heard from position on into the work buffer. */
    juce::AudioBuffer<float> recall (std::int64_t position, int length) noexcept;

    juce::AudioBuffer<float> heard, work;
    VoiceSettings settings;
    std::int64_t written = 0;     ///< samples heard since the reset
    std::int64_t changeStart = 0; ///< the first sample of the change's pass
    std::int64_t position = 0;    ///< the next sample the voice takes
    int memoryLength = 1;
    int warmUpLength = 1;
    int lastPassLength = 0;
    int plannedPasses = 1;        ///< passes of the change's length up to the warm-up's end
    int passesDone = 0;
    int numChannels = 1;
    bool priming = false;
};
} // namespace zarvek::pre
