#pragma once

#include "PreDriveStage.h"
#include "plugins/shared/dsp/RingDelay.h"
#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** What a change of preamp fades through: the pass after input gain, without
    the console pre-drive, mixed with the dry input by "mix", delayed by the
    chain latency. */
class TransparentPath
{
public:
    /** Allocates: delayed by the spec's latency, passes up to its block size. Then reset. */
    void prepare (const StageSpec& spec);
    void reset() noexcept;

    /** From the gained pass and the dry input, with the pre-drive's inverse
        gain when that stage is active (else null). */
    void process (const juce::AudioBuffer<float>& gained, const juce::AudioBuffer<float>& dry, int numChannels, float mix,
                  const PreDriveStage* activePreDrive) noexcept;

    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }

private:
    RingDelay delay;
    juce::AudioBuffer<float> buffer;
};
} // namespace zarvek::pre
