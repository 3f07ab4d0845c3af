/*
 * Holds the fixed captions of the two plug-ins' panels as constant tables and draws the one the
 * build selects. A caption added to a table is painted without further code, in table order, so a
 * later one lands on top where two areas overlap.
 */
#include "ui/PanelCaptions.h"

#include "ui/KitColours.h"
#include "ui/Painters.h"

#if ! defined (ZARVEK_UI_BUS_BUILD)
 #error "Say which plug-in the kit serves: zarvek_ui_kit_plugin (<target> PRE|BUS)."
#endif

namespace zarvek
{
namespace
{
    constexpr float bigKnobCaptionHeight = 18.0f;
    constexpr float captionHeight = 16.0f;
} // namespace

// Both tables share the big knobs' caption places (first two rows) and the meter captions' places.
const std::vector<PanelCaption>& preCaptions()
{
    // Built on the first call and kept until the process ends, so callers may hold on to the
    // returned reference.
    static const std::vector<PanelCaption> captions {
        { { 52, 159, 149, 24 }, "INPUT", bigKnobCaptionHeight },
        { { 854, 159, 149, 24 }, "OUTPUT", bigKnobCaptionHeight },
        { { 400, 173, 256, 23 }, "PREAMP PALETTE", captionHeight },
        { { 187, 151, 107, 24 }, "IN PEAK", captionHeight },
        { { 762, 151, 107, 24 }, "OUT PEAK", captionHeight },
        { { 76, 415, 62, 24 }, "LOW CUT", captionHeight },
        { { 340, 415, 70, 24 }, "SLOPE", captionHeight },
        { { 645, 415, 55, 24 }, "MIX", captionHeight },
    };
    return captions;
}

const std::vector<PanelCaption>& busCaptions()
{
    static const std::vector<PanelCaption> captions {
        { { 52, 159, 149, 24 }, "BUS DRIVE", bigKnobCaptionHeight },
        { { 854, 159, 149, 24 }, "OUTPUT", bigKnobCaptionHeight },
        { { 317, 170, 120, 24 }, "CONSOLE LOAD", captionHeight },
        { { 478, 160, 100, 24 }, "IRON", captionHeight },
        { { 629, 170, 100, 24 }, "GLUE", captionHeight },
        { { 187, 151, 107, 24 }, "IN PK / RMS", captionHeight },
        { { 762, 151, 107, 24 }, "OUT PK / RMS", captionHeight },
    };
    return captions;
}

const std::vector<PanelCaption>& panelCaptions()
{
    // The macro needs a value, not just a definition: 0 picks the PRE table, non-zero the BUS one.
    return ZARVEK_UI_BUS_BUILD ? busCaptions() : preCaptions();
}

void paintPanelCaptions (juce::Graphics& g)
{
    g.setColour (kit::ivory);
    for (const auto& caption : panelCaptions())
    {
        // The height varies, 18 for the big knobs and 16 for the rest, so the font is set for each
        // caption. A text too wide for its area is cut short with an ellipsis.
        g.setFont (makeUiFont (uiFontSans, caption.fontHeight, juce::Font::bold));
        g.drawText (caption.text, caption.area, juce::Justification::centred, true);
    }
}
} // namespace zarvek
