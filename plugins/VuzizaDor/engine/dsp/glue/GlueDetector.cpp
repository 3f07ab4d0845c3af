/*
 * Tracks the level that drives the compression: each channel loses most of its lows, the louder
 * one wins, and a single envelope follows it, so both channels share one level.
 */
#include "GlueDetector.h"

#include "plugins/shared/dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zarvek::bus
{
namespace
{
    constexpr double lowpassHz = 120.0;
    constexpr float lowShare = 0.82f;
} // namespace

void GlueDetector::prepare (const StageSpec& spec) noexcept
{
    lowpassCoefficient = static_cast<float> (onePoleCoefficient (secondsForCorner (lowpassHz), spec.sampleRate));
    reset();
}

void GlueDetector::reset() noexcept
{
    std::fill (std::begin (lows), std::end (lows), 0.0f);
    envelope = 0.0f;
}

float GlueDetector::next (float* const* samples, int channels, int i, float attack, float release) noexcept
{
    float level = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const float x = samples[c][i];
        lows[c] = (lows[c] - x) * lowpassCoefficient + x;
        level = std::max (level, std::abs (x - lowShare * lows[c]));
    }
    // The coefficient is the share of the old distance kept: at 0.9, an envelope of 0.2 heading
    // for 0.6 reaches 0.24.
    envelope = (envelope - level) * (level > envelope ? attack : release) + level;
    return envelope;
}
} // namespace zarvek::bus
