#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvek
{
/** Where the header's parts sit at one window size, in window pixels. */
struct HeaderLayout
{
    static constexpr int plateCount = 5;

    int width;                     ///< the window width this row belongs to
    juce::Rectangle<int> mark;     ///< the signature mark
    juce::Rectangle<int> titleBlock;
    std::array<juce::Rectangle<int>, plateCount> plates; ///< the header buttons, left to right
};

/** The three rows, smallest window first. */
const std::array<HeaderLayout, 3>& headerLayouts();

/** The row whose width is nearest to the given width; on a tie the smaller row. */
const HeaderLayout& headerLayoutFor (int width);
} // namespace zarvek
