/*
 * Places the editor's child components for the current window size. resized() picks the bus layout
 * nearest to the window, keeps its index in sizeIndex and reads the controls' rectangles from that
 * row. Painting and the timer reach the same row later through currentLayout(), so drawn meters
 * and placed controls agree.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "CompareStrip.h"
#include "ui/options/KeldraOptions.h"
#include "ui/editor/HeaderButtons.h"
#include "ui/options/WindowSize.h"

namespace zarvek
{
namespace
{
using zarvek::bus::BusLayout;

const juce::Identifier knobHeightProperty { "zarvekKnobHeight" };

// The knobs reach down to take their value plates: the big knobs' bottom edge
// and the small ones', in design units.
constexpr double bigKnobBottom = 375.75, smallKnobBottom = 319.0;

bool isBigKnob (std::size_t index)
{
    return index == 0 || index == 4; // BUS DRIVE and OUTPUT
}
} // namespace

int VuzizaDorAudioProcessorEditor::layoutIndexForSize() const
{
    return zarvek::bus::nearestBusLayout (getWidth(), getHeight());
}

const BusLayout& VuzizaDorAudioProcessorEditor::currentLayout() const
{
    return zarvek::bus::busLayouts()[(std::size_t) sizeIndex];
}

void VuzizaDorAudioProcessorEditor::resized()
{
    // Full-size layers that place their own children.
    if (compareStrip != nullptr)
        compareStrip->setBounds (getLocalBounds());
    if (optionsPage != nullptr)
        optionsPage->setBounds (getLocalBounds());

    // Must run before currentLayout(), which indexes with sizeIndex; otherwise the controls would
    // take the previous size's rectangles.
    sizeIndex = layoutIndexForSize();
    const auto& row = currentLayout();

    zarvek::layOutHeaderButtons (getWidth(), aliveButton, presetButton, mixLinkButton, optionsButton, helpButton, productButton);

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        // Knob i takes element busDriveKnob + i, so the enum's knob entries must be consecutive
        // and in the order of knobs.
        const auto r = row[(BusLayout::Element) (BusLayout::busDriveKnob + (int) i)];
        knob.getProperties().set (knobHeightProperty, r.getHeight());
        // At the design width a big knob ends at 376 and a small one at 319. The min below keeps
        // the height from going negative.
        const int bottom = juce::roundToInt ((isBigKnob (i) ? bigKnobBottom : smallKnobBottom) * getWidth() / zarvek::designWidth);
        const int top = std::min (bottom, r.getY());
        knob.setBounds (r.getX(), top, r.getWidth(), bottom - top);
        // setBounds() calls resized() only when the size changes; this call covers a knob whose
        // height property alone is new.
        knob.resized();
    }

    for (std::size_t i = 0; i < characterButtons.size(); ++i)
        characterButtons[i].setBounds (row[(BusLayout::Element) (BusLayout::openButton + (int) i)]);
    sweetButton.setBounds (row[BusLayout::sweetButton]);
    meterViewButton.setBounds (row[BusLayout::meterViewButton]);
    gainMatchButton.setBounds (row[BusLayout::gainMatchButton]);
    scoreboardResetButton.setBounds (row[BusLayout::scoreboard]);
}
} // namespace zarvek
