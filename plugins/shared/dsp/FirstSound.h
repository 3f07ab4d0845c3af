#pragma once

#include "Silence.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek
{
/** Whether a chain has heard anything but silence since its last prepare or
    reset. Until it has, it is at rest, and it starts afresh on the sample the
    first sound comes on: its clocks, envelopes and smoothers start there,
    however much silence the host played first (Ardour plays a varying number
    of blocks before an export's programme), so a render does not depend on it. */
class FirstSound
{
public:
    /** After a prepare or reset: the chain waits for the first sound again. */
    void expect() noexcept { awaiting = true; }

    /** The sample of the pass the first sound comes on; the pass's length when
        it holds none, or when the first sound came before. */
    int findIn (const juce::AudioBuffer<float>& pass, int numChannels) const noexcept
    {
        return awaiting ? firstSoundIn (pass, numChannels) : pass.getNumSamples();
    }

    /** The chain has started afresh on the first sound. */
    void heard() noexcept { awaiting = false; }

private:
    bool awaiting = true;
};
} // namespace zarvek
