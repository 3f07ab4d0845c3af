#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvek::pre
{
inline constexpr int ledsPerColumn = 22;

/** LEDs lit for a linear peak: each covers 54/22 dB, the top one is full scale. */
int litLedCount (float level) noexcept;

/** The picture an LED shows: 0 unlit, 1 green, 2 amber, 3 red (j counts from the bottom). */
int ledColourIndex (int j, int lit) noexcept;

/** Two columns of 22 LEDs in a meter housing (design units), pictures unlit, green, amber, red. */
void drawLedMeter (juce::Graphics& g, juce::Rectangle<float> area, float level, const std::array<juce::Image, 4>& leds);
} // namespace zarvek::pre
