/*
 * Places the editor's components by multiplying design-space numbers by one scale factor and
 * rounding to whole pixels. resized() does the whole layout and also runs when the options page
 * opens or closes, so it must give the same result when repeated. The header buttons are the
 * exception: the kit places them from the window width alone.
 */
#include "DadereRurAudioProcessorEditor.h"

#include "DesignGeometry.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "ui/options/KeldraOptions.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

#include <cmath>

namespace zarvek
{
namespace
{
using namespace zarvek::pre;

/** Design units to window pixels, halves to the even neighbour. */
int scaled (float value, float s)
{
    // In the default rounding mode 194.5 becomes 194 and 277.5 becomes 278, so the two preamp rows
    // round in different directions at scale 1.
    return (int) std::nearbyint (value * s);
}
} // namespace

float DadereRurAudioProcessorEditor::scale() const
{
    // The smaller ratio wins, so the design fits in both directions; 1408 x 680 gives 4/3 either
    // way.
    return std::min ((float) getHeight() / (float) zarvek::designHeight, (float) getWidth() / (float) zarvek::designWidth);
}

void DadereRurAudioProcessorEditor::layOut (juce::Component& component, float x, float y, float w, float h)
{
    const float s = scale();
    // Position and size are rounded separately, so a right edge can land a pixel off its scaled
    // value: at 4/3 the OUTPUT knob gets 1131 + 215 = 1346, though 1009 scales to 1345.
    component.setBounds (scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s));
}

void DadereRurAudioProcessorEditor::resized()
{
    // Set before syncOptionsPage(), which hands this index to the page.
    sizeIndex = zarvek::sizeIndexForWidth (getWidth());
    if (optionsPage != nullptr)
        syncOptionsPage();

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& r = design::knobBounds[i];
        layOut (knobs[i], r.x, r.y, r.w, r.h);
    }

    // Four buttons to a row: button 5 takes column 1 and row 1, at 437, 277.5.
    for (std::size_t i = 0; i < preampButtons.size(); ++i)
        layOut (preampButtons[i], design::preampColumns[i % 4], design::preampRows[i / 4], design::preampWidth,
                design::preampHeight);

    const auto place = [this] (juce::Component& c, const design::Rect& r) { layOut (c, r.x, r.y, r.w, r.h); };
    place (lowCutButton, design::lowCutButton);
    place (lowCutFrequencySlider, design::lowCutFrequencySlider);
    for (std::size_t j = 0; j < slopeButtons.size(); ++j)
        place (slopeButtons[j], design::slopeButtons[j]);
    place (gainMatchButton, design::gainMatchButton);
    place (mixSlider, design::mixSlider);
    place (consoleStatusLabel, design::consoleStatusLabel);

    // HEADROOM and TEXTURE carry their values in a box of their own, low in the knob.
    for (auto* knob : { &knobs[2], &knobs[3] })
    {
        // Runs after the knobs have their bounds, because the box is measured from them and a
        // slider lays out its own text box when resized. A 178 x 244 knob gets a box 100 wide and
        // 29 high at 39, 213.
        const int W = knob->getWidth(), H = knob->getHeight();
        const int boxWidth = juce::roundToInt ((float) W * design::optionValueBoxWidth);
        for (auto* child : knob->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setBounds ((W - boxWidth) / 2, juce::roundToInt ((float) H * design::optionValueBoxTop), boxWidth,
                                  juce::roundToInt ((float) H * design::optionValueBoxHeight));
    }

    zarvek::layOutHeaderButtons (getWidth(), aliveButton, presetButton, mixLinkButton, optionsButton, helpButton, productButton);

    consoleStatusLabel.setFont (zarvek::makeUiFont (zarvek::uiFontSans, design::consoleStatusFontHeight * scale(),
                                                    juce::Font::plain));

    if (optionsPage != nullptr)
        optionsPage->setBounds (getLocalBounds());
}

void DadereRurAudioProcessorEditor::repaintDesignArea (juce::Rectangle<float> area)
{
    // Two window pixels on each side, at every scale, catch soft edges: the signature mark at
    // scale 1 repaints 32, 15, 80 x 78.
    constexpr float margin = 2.0f;
    const float s = scale();
    repaint (juce::Rectangle<float> (s * area.getX() - margin, s * area.getY() - margin,
                                     std::max (0.0f, s * area.getWidth() + 2 * margin),
                                     std::max (0.0f, s * area.getHeight() + 2 * margin))
                 .getSmallestIntegerContainer());
}
} // namespace zarvek
