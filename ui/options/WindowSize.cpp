/*
 * Finds the window size an editor can have: the display's room is measured first, then the
 * requested size steps down until width and height both fit.
 */
#include "ui/options/WindowSize.h"

#include <cmath>

namespace zarvek
{
int sizeIndexForWidth (int width)
{
    constexpr int smallBelow = 1100, mediumBelow = 1500;
    // The limits lie between the sizes: 1056 gives 0, 1408 gives 1, 1760 gives 2.
    return width < smallBelow ? 0 : (width < mediumBelow ? 1 : 2);
}

float designScale (int editorWidth)
{
    return (float) editorWidth / (float) designWidth;
}

juce::Point<int> fittingWindowSize (const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = component.getPeer() != nullptr ? displays.getDisplayForRect (component.getScreenBounds())
                                                          : displays.getPrimaryDisplay();
    if (display == nullptr)
        return windowSizes.back();

    // Room for the host's window frame around the editor.
    constexpr int frameWidth = 24, frameHeight = 48;
    constexpr float smallestScale = 0.1f;
    // Turns display units into the component's own: 1920 wide at scale 1.5 leaves (1920 - 24) /
    // 1.5 = 1264. The lower bound prevents a division by zero.
    const float k = std::max (smallestScale, juce::Component::getApproximateScaleFactorForComponent (&component));
    const auto area = display->userArea;
    return { std::max (0, (int) std::trunc ((float) (area.getWidth() - frameWidth) / k)),
             std::max (0, (int) std::trunc ((float) (area.getHeight() - frameHeight) / k)) };
}

int largestFittingSizeIndex (int requested, juce::Point<int> fitting)
{
    int k = juce::jlimit (0, (int) windowSizes.size() - 1, requested);
    // Stops at index 0 even when that size does not fit either.
    while (k > 0 && (windowSizes[(std::size_t) k].x > fitting.x || windowSizes[(std::size_t) k].y > fitting.y))
        --k;
    return k;
}
} // namespace zarvek
