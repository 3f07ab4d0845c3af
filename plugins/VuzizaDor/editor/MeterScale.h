#pragma once

#include <juce_core/juce_core.h>

namespace zarvek::bus
{
/** The side meters' scale: -60 dBFS to 0 dBFS, linear in dB, as 0..1. */
float levelToMeterFraction (float level);

/** "-inf" at -90 dB and below or when not finite, else the value with one
    decimal and " dB", with "+" above 0. */
juce::String formatDecibels (float decibels);

/** What one column of a side meter shows: a change in any of these is a change on screen. */
struct SideMeterColumn
{
    static constexpr int segmentCount = 20;
    /** A hold at or below this draws no tip. */
    static constexpr float holdTipThreshold = 0.001f;

    int lit = 0;         ///< segments lit by the peak, from the bottom
    int dense = 0;       ///< of those, dimmed as RMS density
    int holdSegment = 0; ///< where the amber tip sits
    bool showsHold = false;

    static SideMeterColumn of (float peak, float rms, float hold);

    bool operator== (const SideMeterColumn& other) const
    {
        return lit == other.lit && dense == other.dense && holdSegment == other.holdSegment && showsHold == other.showsHold;
    }
    bool operator!= (const SideMeterColumn& other) const { return ! (*this == other); }
};
} // namespace zarvek::bus
