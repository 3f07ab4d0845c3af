#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zarvek
{
/** A caption printed on the editor's surface, in the 1056 x 510 design space. */
struct PanelCaption
{
    juce::Rectangle<float> area;
    const char* text;
    float fontHeight;
};

const std::vector<PanelCaption>& preCaptions();
const std::vector<PanelCaption>& busCaptions();

/** The table of the plug-in the kit is built into (chosen when it is compiled). */
const std::vector<PanelCaption>& panelCaptions();

/** Every caption of that table, in design-space units: the editor paints them
    under its design-to-window scale. */
void paintPanelCaptions (juce::Graphics& g);
} // namespace zarvek
