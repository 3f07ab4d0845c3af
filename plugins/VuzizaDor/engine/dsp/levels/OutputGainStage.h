#pragma once

#include "plugins/VuzizaDor/engine/dsp/pass/PieceContext.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::bus
{
/** "output": the bus's output gain, following the parameter with an 18 ms
    one-pole per sample, from the sample a new value comes with, which it
    reaches along a 1 ms ramp. */
class OutputGainStage
{
public:
    /** The one-pole for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The gain at its target; a held gain match let go. */
    void reset() noexcept;

    /** In dB; at or below -100 dB the target is silence. */
    void setTargetDb (float dB) noexcept;
    /** Follows "output", unless it holds a gain match (see holdMatch). */
    void follow (const ChainParameters& parameters) noexcept;

    /** A finished gain match, taken on the sample where it finished, so that
        where it lands depends on the audio alone: the gain moves to matchedDb
        and holds it while "output" still reads outputDbNow or, once the
        message thread has set it, the match within half its step. */
    void holdMatch (float matchedDb, float outputDbNow) noexcept;
    /** Lets a held match go: the gain follows "output" again. */
    void releaseMatch() noexcept { matchHeld = false; }

    /** The first two channels of a piece in place. */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

    float getGain() const noexcept { return gain; }

private:
    float coefficient = 0.0f;
    float targetGain = 1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> glide; ///< what the one-pole follows
    float gain = 1.0f;
    bool matchHeld = false;
    float outputDbWhenMatched = 0.0f;
    float matchedOutputDb = 0.0f;
};
} // namespace zarvek::bus
