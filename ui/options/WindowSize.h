#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The editors' three window sizes and the design space every position is given in. */
namespace zarvek
{
inline constexpr int designWidth = 1056;
inline constexpr int designHeight = 510;

/** Window size index 0..2: S, X, XL. */
inline constexpr std::array<juce::Point<int>, 3> windowSizes { { { 1056, 510 }, { 1408, 680 }, { 1760, 850 } } };

/** The size index a window width belongs to: 0 below 1100, 1 below 1500, else 2. */
int sizeIndexForWidth (int width);

/** Editor width / 1056: the factor from the design space to the window. */
float designScale (int editorWidth);

/** The largest editor size that fits the display the component is on (the
    main display when it is not on screen), leaving room for the host's window
    frame; the largest window size when no display is known. */
juce::Point<int> fittingWindowSize (const juce::Component& component);

/** The largest size index up to the requested one (clamped to 0..2) whose
    window fits the fitting size; 0 when none does. */
int largestFittingSizeIndex (int requested, juce::Point<int> fitting);
} // namespace zarvek
