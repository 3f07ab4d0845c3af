#pragma once

#include "plugins/shared/dsp/StageSpec.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvek::pre
{
/** Covers a change of preamp: the processed sound fades to the transparent
    signal in 6 ms, the preamp switches at the next pass, the transparent
    signal holds for twice the latency while the new character settles, and
    the processed sound fades back in over 6 ms. */
struct CharacterSwitch
{
    /** The 6 ms fade for the rate; then reset. */
    void prepare (const StageSpec& spec) noexcept;
    /** The selected preamp at once, no fade until a pass has run. */
    void reset() noexcept;
    /** The preamp a prepare or reset starts with. */
    void select (int preampIndex) noexcept { pendingIndex = preampIndex; }

    /** Once per pass with the requested preamp; currentIndex is then the one to run. */
    void request (int requestedIndex, int reportedLatency) noexcept;

    /** Mixes the processed buffer towards the transparent one by the fade, per sample. */
    void crossfade (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& transparent, int numChannels) noexcept;

    bool isFading() const noexcept { return ! (direction == 0 && gain >= 1.0f); }

    int currentIndex = -1;
    int pendingIndex = -1;
    float gain = 1.0f;
    float step = 1.0f;
    int direction = 0;
    int holdSamples = 0;
    bool started = false;
};
} // namespace zarvek::pre
