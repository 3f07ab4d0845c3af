/*
 * Turns linear side-meter levels into segment positions and decibel values into text, holding no
 * state.
 */
#include "MeterScale.h"

#include <cmath>

namespace zarvek::bus
{
namespace
{
    constexpr float meterFloorDb = -60.0f;
    constexpr float silenceDb = -90.0f;
} // namespace

float levelToMeterFraction (float level)
{
    // Zero, negative and NaN levels fail the test and take the floor, so log10 never sees them. A
    // level of 0.1 is -20 dB, which maps to 40 / 60, about 0.667.
    const float db = level > 0.0f ? std::max (20.0f * std::log10 (level), meterFloorDb) : meterFloorDb;
    return juce::jlimit (0.0f, 1.0f, (db - meterFloorDb) / -meterFloorDb);
}

juce::String formatDecibels (float decibels)
{
    if (! std::isfinite (decibels) || decibels <= silenceDb)
        return "-inf";
    return (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dB";
}

SideMeterColumn SideMeterColumn::of (float peak, float rms, float hold)
{
    SideMeterColumn column;
    column.lit = juce::roundToInt ((float) segmentCount * levelToMeterFraction (peak));
    column.dense = juce::roundToInt ((float) segmentCount * levelToMeterFraction (rms));
    // This is an index, so it scales by 19 and stops there; lit is a count and reaches 20 at full
    // scale.
    column.holdSegment = juce::jlimit (0, segmentCount - 1, juce::roundToInt ((float) (segmentCount - 1) * levelToMeterFraction (hold)));
    column.showsHold = hold > holdTipThreshold;
    return column;
}
} // namespace zarvek::bus
