#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zarvek
{
/** A caption printed on the editor's surface, in the 1056 x 510 design space.
    Each editor keeps its own table. */
struct PanelCaption
{
    juce::Rectangle<float> area;
    const char* text;
    float fontHeight;
};

/** Every caption of an editor's table, in design-space units: the editor
    paints them under its design-to-window scale. */
void paintPanelCaptions (juce::Graphics& g, const std::vector<PanelCaption>& captions);
} // namespace zarvek
