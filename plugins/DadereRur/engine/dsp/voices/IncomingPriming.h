#pragma once

#include "ChangePlan.h"
#include "CharacterVoice.h"
#include "plugins/DadereRur/engine/dsp/model/CharacterModels.h"
#include "plugins/DadereRur/engine/dsp/pass/VoiceSettings.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zarvek::pre
{
/** Brings the incoming voice of a change of preamp level with the live signal
    before it is heard, from the input the voices heard, in three stretches
    that end where its warm-up ends and the crossfade starts (the spans of the
    change's plan):
    - from long before, its equaliser and kernel at the host's rate (the
      kernel's slow memories, for a fraction of the cost);
    - from where what its model remembers starts to reach the crossfade, its
      model beside them;
    - for the last few milliseconds, the whole voice, as it will play.
    All unheard, at the drive and quality the change started with. The work is
    spread over the warm-up in proportion to the samples each pass brings, so
    that no pass carries all of it; what the voice computes does not depend on
    where the passes end. */
class IncomingPriming
{
public:
    static constexpr int maxChannels = 2;

    /** Allocates: room for what a change reads back at the spec's rate and a
        pass of its block size. Then reset. */
    void prepare (const StageSpec& spec);
    /** Nothing heard yet: silence before the first pass. */
    void reset() noexcept;

    /** Every pass, before the voices run: what they hear. */
    void append (const juce::AudioBuffer<float>& pass, int numChannels) noexcept;

    /** A change starts with the pass just appended and brings its incoming voice,
        started from rest, in by the plan: primed at the settings' values at the
        pass's start. */
    void begin (const VoiceSettings& settings, const ChangePlan& plan) noexcept;

    /** Runs the voice's share of the priming due by the end of the pass just
        appended. Returns where in that pass the voice goes on live: 0 when it
        was level before the pass, the pass length while it is not yet. */
    int catchUp (CharacterVoice& voice, CharacterModels& models) noexcept;

private:
    /** What the voice runs over a stretch of the past, in the order they come. */
    enum class Stretch
    {
        kernel,   ///< its equaliser and kernel at the host's rate
        model,    ///< the same, and its model alone
        wholeVoice
    };

    /** Where each stretch starts in samples heard since the reset; the warm-up's end after the last. */
    std::int64_t startOf (Stretch stretch) const noexcept;
    std::int64_t warmUpEnd() const noexcept { return changeStart + plan.warmUp; }
    /** The first sample not yet taken once this much of the change's work is done. */
    std::int64_t positionAfter (std::int64_t work) const noexcept;
    void run (Stretch stretch, std::int64_t end, CharacterVoice& voice, CharacterModels& models) noexcept;
    /** Fades the model's copy in over the start of its stretch, `into` samples into
        it; false, untouched, past the fade. */
    bool fadeInModel (juce::AudioBuffer<float>& samples, std::int64_t into) const noexcept;
    /** length samples of what was heard from position on into the work buffer. */
    juce::AudioBuffer<float> recall (std::int64_t position, int length) noexcept;

    juce::AudioBuffer<float> heard, work;
    std::vector<float> modelFadeIn;
    VoiceSettings settings;
    std::int64_t written = 0;     ///< samples heard since the reset
    std::int64_t changeStart = 0; ///< the first sample of the change's pass
    std::int64_t position = 0;    ///< the next sample the voice takes
    ChangePlan plan;
    /** The work each sample of a stretch takes, against the other stretches'. */
    std::array<std::int64_t, 3> workPerSample {};
    /** What the model's first pass costs beyond its samples; 0 without a model. */
    std::int64_t modelStartWork = 0;
    int passLength = 1; ///< the longest, as prepared
    int lastPassLength = 0;
    int numChannels = 1;
    bool priming = false;
};
} // namespace zarvek::pre
