/*
 * Draws the editor's background, bottom layer first: a ground colour, the surface picture, then
 * either the meters, scoreboard and captions or the options backdrop and title. The header goes on
 * last in both cases, so it stays visible over the options page. The surface is chosen by
 * sizeIndex, which resized() sets, but the header overlay by the window's width alone.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "ui/HeaderLayout.h"
#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"
#include "KitData.h"
#include "ui/painting/PanelCaptions.h"
#include "ui/options/WindowSize.h"

namespace zarvek
{
namespace
{
using zarvek::bus::BusLayout;

const juce::Colour editorGround { 0xff050809 };
constexpr float optionsTitleHeight = 16.0f;
const juce::Rectangle<float> optionsTitleArea { 430.0f, 99.0f, 196.0f, 30.0f };
} // namespace

void VuzizaDorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (editorGround);
    const auto whole = getLocalBounds().toFloat();
    const auto drawTinted = [&] (const juce::Image& image)
    {
        // An image that is not valid is skipped, which leaves the layers below it showing.
        if (image.isValid())
            g.drawImage (metalTint.apply (image), whole, juce::RectanglePlacement::stretchToFit);
    };

    drawTinted (mainSurfaces[(std::size_t) sizeIndex]);

    const float s = zarvek::designScale (getWidth());
    if (! optionsPageOpen)
    {
        // These rectangles are already in window pixels, so the meters and scoreboard are drawn
        // before the scale transform is added.
        const auto& row = currentLayout();
        paintSideMeter (g, row[BusLayout::inputMeter].toFloat(), inputPeakShown, inputRmsShown, inputPeakHold);
        paintSideMeter (g, row[BusLayout::outputMeter].toFloat(), outputPeakShown, outputRmsShown, outputPeakHold);
        paintScoreboard (g, row[BusLayout::scoreboard].toFloat());

        // The captions are in design units. The saved state ends with this block and takes the
        // scale with it, so the header below is drawn unscaled.
        juce::Graphics::ScopedSaveState captions (g);
        g.addTransform (juce::AffineTransform::scale (s));
        zarvek::paintPanelCaptions (g, zarvek::bus::kitData::panelCaptions());
    }
    else
    {
        drawTinted (optionsBackdrop);

        juce::Graphics::ScopedSaveState title (g);
        g.addTransform (juce::AffineTransform::scale (s));
        g.setColour (zarvek::kit::ivory);
        g.setFont (zarvek::makeUiFont (zarvek::uiFontMono, optionsTitleHeight, juce::Font::bold));
        g.drawText ("OPTIONS", optionsTitleArea, juce::Justification::centred, true);
    }

    drawTinted (headerOverlays[(std::size_t) zarvek::sizeIndexForWidth (getWidth())]);

    const auto& header = zarvek::headerLayoutFor (getWidth());
    signatureBreath.paint (g, header.mark.toFloat(), aliveButton.getToggleState() ? 1.0f : 0.0f);
    zarvek::paintHeader (g, getWidth(), "BUS");
}
} // namespace zarvek
