/*
 * Draws a label's text as lit dots over a grid of faint ones. paint asks cellSize for one dot
 * pitch, derives every position and dot size from it, and lays down the unlit grid before the glow
 * and core of each lit dot.
 */
#include "ConsoleMatrixLabel.h"

#include "ui/painting/Glyph5x7.h"

namespace zarvek::console
{
namespace
{
    constexpr int glyphColumns = 5, glyphRows = 7;
    constexpr int pitch = glyphColumns + 1; // one dark column between characters
    constexpr float widthCells = 360.0f, widthCellScale = 1.6f;
    constexpr int heightCells = glyphRows + 1;
    constexpr float dotFraction = 0.65f;
    constexpr float glowGrowth = 0.4f;
    constexpr juce::uint8 unlitAlpha = 14, glowAlpha = 33, coreAlpha = 240;
    constexpr float coreWhitening = 0.78125f; // each channel moves this much less far from white

    // Shrinks each channel's distance from 255 and leaves the hue close to the original: 155 is
    // 100 away, 78 after scaling, and becomes 177.
    juce::Colour coreColourOf (juce::Colour c)
    {
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((float) (255 - v) * coreWhitening)); };
        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), coreAlpha);
    }
} // namespace

// The smallest of three limits wins. A label 360 wide and 16 high gives 1.6 by width and 2.0 by
// height, so 1.6 holds up to 37 characters (221 cells); 38 need 227 cells and shrink the pitch to
// about 1.59.
float ConsoleMatrixLabel::cellSize (float width, float height, int characterCount)
{
    // The last character needs no dark column after it. The lower bound of 1 keeps the division
    // valid for an empty text.
    const int textCells = std::max (1, pitch * characterCount - 1);
    return std::min ({ width / widthCells * widthCellScale, height / (float) heightCells, width / (float) textCells });
}

void ConsoleMatrixLabel::paint (juce::Graphics& g)
{
    const auto text = getText().toUpperCase();
    if (text.isEmpty())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const int n = text.length();
    const float l = cellSize (w, h, n);
    const float t = dotFraction * l;

    const float textWidth = (float) (pitch * n - 1) * l;
    const auto justification = getJustificationType();
    float x0 = 0.0f;
    if (justification.testFlags (juce::Justification::right))
        x0 = w - textWidth;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x0 = (w - textWidth) / 2.0f;
    const float y0 = (h - (float) glyphRows * l) / 2.0f;

    const auto colour = findColour (juce::Label::textColourId);

    // The grid starts at the left edge and spans the full width, whatever the text's
    // justification.
    g.setColour (colour.withAlpha (unlitAlpha));
    for (int k = 0; (float) k * l < w; ++k)
        for (int r = 0; r < glyphRows; ++r)
            g.fillEllipse ((float) k * l, y0 + (float) r * l, t, t);

    const auto glow = colour.withAlpha (glowAlpha);
    const auto core = coreColourOf (colour);
    for (int j = 0; j < n; ++j)
    {
        const auto glyph = glyph5x7 ((char) text[j]);
        for (int r = 0; r < glyphRows; ++r)
            for (int b = glyphColumns - 1; b >= 0; --b)
            {
                // Bit 4 is the leftmost column, so b = 4 lands in column 0 and b = 0 in column 4.
                if ((glyph[(std::size_t) r] & (1 << b)) == 0)
                    continue;
                const float x = x0 + (float) (pitch * j + (glyphColumns - 1 - b)) * l;
                const float y = y0 + (float) r * l;
                g.setColour (glow);
                // The glow is 0.4 of a pitch wider than the core and starts 0.2 earlier on both
                // axes, which keeps the two concentric.
                g.fillEllipse (x - glowGrowth / 2.0f * l, y - glowGrowth / 2.0f * l, t + glowGrowth * l, t + glowGrowth * l);
                g.setColour (core);
                g.fillEllipse (x, y, t, t);
            }
    }
}
} // namespace zarvek::console
