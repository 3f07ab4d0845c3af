#pragma once

#include "PieceContext.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::bus
{
/** "output": the bus's output gain, following the parameter with an 18 ms
    one-pole per sample. */
class OutputGain
{
public:
    /** The one-pole for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The gain at its target. */
    void reset() noexcept { gain = targetGain; }

    /** In dB; at or below -100 dB the target is silence. */
    void setTargetDb (float dB) noexcept;
    void follow (const BusParameters& parameters) noexcept;

    /** The first two channels of a piece in place. */
    void process (juce::AudioBuffer<float>& buffer, const PieceContext& context) noexcept;

    float getGain() const noexcept { return gain; }

private:
    float coefficient = 0.0f;
    float targetGain = 1.0f;
    float gain = 1.0f;
};
} // namespace zarvek::bus
