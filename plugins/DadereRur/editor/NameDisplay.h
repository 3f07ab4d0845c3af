#pragma once

#include "NameCrossFade.h"

#include <juce_graphics/juce_graphics.h>

namespace zarvek::pre
{
/** The dot-matrix display that names the preamp character: an unlit grid of
    cyan dots and the name in 5 x 7 glyphs, cross-faded on a change. Drawn in
    design units; index is limited to 0..7. */
void drawPreampNameDisplay (juce::Graphics& g, juce::Rectangle<float> area, int index, const NameCrossFade& fade);

/** One centred line of dot-matrix text in the display's grid. */
struct DotMatrix
{
    juce::Graphics& g;
    juce::Rectangle<float> inner; ///< the lit area inside the display's frame
    float pitch, dot;

    void drawText (const juce::String& text, float alpha) const;
};
} // namespace zarvek::pre
