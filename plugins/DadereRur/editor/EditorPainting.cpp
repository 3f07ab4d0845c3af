/*
 * Draws the editor in two passes around its child components: paint() lays the pictures, header,
 * captions and meters beneath them, and paintOverChildren() puts the preamp name on top. Both
 * start in window pixels and switch to design units partway, so the order of steps decides which
 * coordinates a call needs. While the options page is open, captions, meters and name are left
 * out.
 */
#include "DadereRurAudioProcessorEditor.h"

#include "DesignGeometry.h"
#include "LedMeter.h"
#include "NameDisplay.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/HeaderLayout.h"
#include "ui/painting/Painters.h"
#include "KitData.h"
#include "ui/painting/PanelCaptions.h"
#include "ui/options/WindowSize.h"

namespace zarvek
{
namespace
{
using namespace zarvek::pre;

const juce::Identifier serviceOverlayProperty { "zarvekServiceOverlay" };
} // namespace

void DadereRurAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Stays visible wherever a picture failed to load, as invalid images are skipped.
    g.fillAll (juce::Colours::black);

    const int width = getWidth();
    const auto index = (std::size_t) zarvek::sizeIndexForWidth (width);
    if (const auto& surface = optionsPageOpen ? detailSurfaces[index] : mainSurfaces[index]; surface.isValid())
        g.drawImage (metalTint.apply (surface), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The overlay spans the window's width and keeps its own proportions, so its height follows
    // from the picture and not from the window.
    if (const auto& overlay = headerOverlays[index]; overlay.isValid())
        g.drawImage (metalTint.apply (overlay),
                     { 0.0f, 0.0f, (float) width, (float) width * (float) overlay.getHeight() / (float) overlay.getWidth() },
                     juce::RectanglePlacement::stretchToFit);

    const auto* alive = processor.parameters.getRawParameterValue (ids::alive);
    signatureBreath.paint (g, zarvek::headerLayoutFor (width).mark.toFloat(), alive != nullptr ? alive->load() : 0.0f);
    zarvek::paintHeader (g, width, "PRE");

    // From here on coordinates are design units; anything measured in window pixels has to be
    // drawn above this line.
    g.addTransform (juce::AffineTransform::scale (scale()));
    if (optionsPageOpen)
        return;

    zarvek::paintPanelCaptions (g, kitData::panelCaptions());
    drawLedMeter (g, design::ledMeters[0].toRectangle(), inputPeakShown, ledImages);
    drawLedMeter (g, design::ledMeters[1].toRectangle(), outputPeakShown, ledImages);
}

void DadereRurAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // Nothing is painted over the help bubble.
    for (auto* child : getChildren())
        if (child->isVisible() && (bool) child->getProperties()[serviceOverlayProperty])
            g.excludeClipRegion (child->getBounds());

    if (optionsPageOpen)
        return;

    // Scaled only after the clipping, since the children's bounds are in window pixels.
    g.addTransform (juce::AffineTransform::scale (scale()));
    // A negative shownPreamp means the fade has no preamp yet, so the processor's current index is
    // used; 7 is the last of the eight names.
    const int index = nameFade.shownPreamp >= 0 ? std::min (nameFade.shownPreamp, 7) : processor.getPreampIndex();
    drawPreampNameDisplay (g, design::nameDisplay.toRectangle(), index, nameFade);
}
} // namespace zarvek
