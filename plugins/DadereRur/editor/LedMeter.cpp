/*
 * Turns a linear peak into a count of lit LEDs and paints the meter from four ready pictures. The
 * count decides each LED's picture, and both columns use the same count.
 */
#include "LedMeter.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    constexpr float floorDb = -100.0f;
    constexpr float meterRangeDb = 54.0f;
    // Keeps log10 away from zero; silence comes out at -120 dB and is then held at floorDb.
    constexpr float smallestLevel = 0.000001f;
    constexpr int firstAmber = 15, firstRed = 19;

    // The LED window inside the housing and the two columns, in design units.
    constexpr float clipLeft = 10, clipTop = 11, clipWidthLess = 20, clipHeightLess = 27;
    constexpr float bottomInset = 21, topInset = 16;
    constexpr std::array<float, 2> columns { 17, 34 };
    constexpr float ledWidth = 7, ledHeight = 5;
} // namespace

// Level 0.5 is about -6 dB: 48 / 54 x 22 = 19.5, so 20 LEDs light and the first red one (j = 19)
// is on. Levels above 1 stay at 22.
int litLedCount (float level) noexcept
{
    const float db = std::max (20.0f * std::log10 (std::max (level, smallestLevel)), floorDb);
    const float f = juce::jlimit (0.0f, 1.0f, (db + meterRangeDb) / meterRangeDb);
    return juce::roundToInt (ledsPerColumn * f);
}

int ledColourIndex (int j, int lit) noexcept
{
    if (j >= lit)
        return 0;
    return j < firstAmber ? 1 : (j < firstRed ? 2 : 3);
}

void drawLedMeter (juce::Graphics& g, juce::Rectangle<float> area, float level, const std::array<juce::Image, 4>& leds)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int lit = litLedCount (level);

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (juce::roundToInt (x + clipLeft), juce::roundToInt (y + clipTop), juce::roundToInt (w - clipWidthLess),
                        juce::roundToInt (h - clipHeightLess));

    const float bottom = y + h - bottomInset;
    // 22 LEDs have 21 gaps: a housing 163 high gives (163 - 21 - 16) / 21 = 6, one unit clear
    // between LEDs.
    const float pitch = (bottom - (y + topInset)) / (ledsPerColumn - 1);
    for (const float column : columns)
        for (int j = 0; j < ledsPerColumn; ++j)
            if (const auto& picture = leds[(std::size_t) ledColourIndex (j, lit)]; picture.isValid())
                g.drawImage (picture, { x + column, bottom - (float) j * pitch, ledWidth, ledHeight },
                             juce::RectanglePlacement::stretchToFit);
}
} // namespace zarvek::pre
