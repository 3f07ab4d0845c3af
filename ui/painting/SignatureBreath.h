#pragma once

#include "ui/UiClock.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace zarvek
{
/** The header's signature mark, which at long, irregular intervals and only
    while there is signal glows warm for 2.4 s with a light band sweeping
    across it. "ZARVEK_REDUCE_MOTION" (non-zero) keeps it still;
    "ZARVEK_SIGNATURE_BREATH_PREVIEW" (non-zero) freezes it mid-breath.
    The owner feeds it a level from its timer, repaints when update asks, and
    paints it in the header's mark rectangle. Message thread only. */
class SignatureBreath
{
public:
    explicit SignatureBreath (UiClock clock = highResolutionMilliseconds);

    /** Builds the four coloured silhouettes of the artwork; an invalid picture changes nothing. */
    void setImage (const juce::Image& signature);

    /** Advances the timing with the current signal level (0..1); true when the
        mark should be repainted. */
    bool update (float level);

    /** aliveAmount (0..1) tints the plain mark cyan and amber. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area, float aliveAmount) const;

    static constexpr double breathMs = 2400.0;
    static constexpr double firstBreathDelayMs = 6000.0;
    static constexpr double silencePostponeMs = 4000.0;
    static constexpr float signalThreshold = 0.025f;

    bool isBreathing() const noexcept { return breathStartMs >= 0.0; }
    double getNextBreathMs() const noexcept { return nextBreathMs; }

private:
    struct Frame
    {
        float envelope = 0, depth = 0, phase = 0;
    };
    Frame currentFrame() const;

    UiClock now;
    juce::Image base, warm, cyan, amber;
    double nextBreathMs = 0.0;
    double breathStartMs = -1.0;
    float level = 0.0f;
    std::uint32_t randomState = 12237852;
    bool reduceMotion = false;
    bool preview = false;
};
} // namespace zarvek
