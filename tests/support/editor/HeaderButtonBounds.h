#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvek::test
{
/** Where the kit's header puts both editors' header buttons, in editor
    pixels: the design plates scaled by 1, 4/3 and 5/3 by hand, halves rounded
    to the even neighbour. The product area spans the mark and the title. */
struct HeaderButtonBounds
{
    juce::Rectangle<int> alive, preset, mixLink, options, help, product;
};

/** By window size index: S, X, XL. */
inline const std::array<HeaderButtonBounds, 3> headerButtonBounds { {
    { { 254, 22, 99, 51 }, { 401, 22, 99, 51 }, { 549, 22, 99, 51 }, { 697, 22, 99, 51 }, { 844, 22, 99, 51 },
      { 42, 19, 210, 56 } },
    { { 338, 30, 132, 68 }, { 535, 30, 132, 68 }, { 732, 30, 132, 68 }, { 929, 30, 132, 68 }, { 1126, 30, 132, 68 },
      { 59, 28, 274, 71 } },
    { { 423, 37, 165, 85 }, { 669, 37, 165, 85 }, { 915, 37, 165, 85 }, { 1161, 37, 165, 85 }, { 1407, 37, 165, 85 },
      { 76, 36, 339, 86 } },
} };
} // namespace zarvek::test
