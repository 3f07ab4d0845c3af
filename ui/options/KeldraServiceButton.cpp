/*
 * Paints plate buttons and lets a slider's double-click run a caller's action. The picture goes
 * down first because lamp, frame and caption are drawn over it.
 */
#include "ui/options/KeldraServiceButton.h"

#include "ui/painting/Painters.h"

namespace zarvek
{
namespace
{
    constexpr float plateWidth = 99.0f, plateHeight = 51.0f; // the plate picture's shape
} // namespace

juce::Rectangle<float> KeldraServiceButton::plateArea (float width, float height)
{
    // The tighter side decides: a 110 x 44 button gives min(44 / 51, 110 / 99) = 0.863, so the
    // plate is about 85.4 x 44 with 12.3 free on either side.
    const float m = std::min (height / plateHeight, width / plateWidth);
    return { width / 2 - plateWidth * m / 2, height / 2 - plateHeight * m / 2, plateWidth * m, plateHeight * m };
}

void KeldraServiceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = plateArea ((float) getWidth(), (float) getHeight());
    if (plate.isValid())
        g.drawImage (plate, area, juce::RectanglePlacement::stretchToFit);

    paintMetalPlate (g, area, getToggleState() || down, highlighted, plateLampOffset (area));
    paintPlateCaption (g, area, getButtonText());
}

void InitSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (onDoubleClick)
        onDoubleClick();
    else
        juce::Slider::mouseDoubleClick (e);
}
} // namespace zarvek
