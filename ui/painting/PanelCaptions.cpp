/*
 * Prints each caption of a table bold and ivory, centred in its area and shortened with an
 * ellipsis if it is too wide.
 */
#include "ui/painting/PanelCaptions.h"

#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"

namespace zarvek
{
void paintPanelCaptions (juce::Graphics& g, const std::vector<PanelCaption>& captions)
{
    g.setColour (kit::ivory);
    for (const auto& caption : captions)
    {
        g.setFont (makeUiFont (uiFontSans, caption.fontHeight, juce::Font::bold));
        g.drawText (caption.text, caption.area, juce::Justification::centred, true);
    }
}
} // namespace zarvek
