/*
 * Paints the preamp name as a dot matrix. drawPreampNameDisplay derives the dot pitch from the
 * area, lays down the unlit grid and then has DotMatrix draw one name, or two during a cross-fade,
 * on the same pitch. The opacities come from the fade's progress, so the caller has to update the
 * fade before it paints.
 */
#include "NameDisplay.h"

#include "EditorTexts.h"
#include "Palette.h"
#include "ui/painting/Glyph5x7.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    // The display's frame around its dots, in design units.
    constexpr float frameLeft = 22, frameTop = 15, frameWidthLess = 44, frameHeightLess = 34;
    // 107 columns hold 18 glyphs, since the last needs no gap: 18 x 6 - 1. The odd number also
    // lets centred text fall on the unlit dots when the width sets the pitch: four glyphs take 23
    // columns and start at column (107 - 23) / 2 = 42.
    constexpr float gridColumns = 107, gridRows = 7;
    constexpr float dotShare = 0.58f, smallestDot = 1.15f;
    constexpr juce::uint8 unlitAlpha = 11;
    constexpr int glyphColumns = 5, glyphAdvance = 6;
    constexpr float glowGrowth = 0.4f, glowAlpha = 0.13f, coreAlpha = 0.94f;
    constexpr double coreTowardsWhite = 0.78125; // channel -> 255 - (255 - channel) x this
    constexpr float invisible = 0.001f;

    // Limits the value before narrowing, since a byte would wrap. An alpha of 0.94 becomes 240.
    juce::uint8 alphaByte (float alpha)
    {
        if (alpha <= 0.0f)
            return 0;
        if (alpha >= 1.0f)
            return 255;
        return (juce::uint8) std::lround (alpha * 255.0f);
    }

    juce::Colour coreColour()
    {
        const auto c = palette::displayCyan;
        // Moves a channel towards white: red 74 becomes 255 - 181 x 0.78125 = 113 after
        // truncation.
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255.0 - (255.0 - v) * coreTowardsWhite); };
        return { lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()) };
    }

    float gridTop (const juce::Rectangle<float>& inner, float pitch, float dot)
    {
        // Seven rows span six pitches plus one dot, and that block is centred in height.
        return inner.getY() + inner.getHeight() / 2 - (6 * pitch + dot) / 2;
    }
} // namespace

void DotMatrix::drawText (const juce::String& text, float alpha) const
{
    if (alpha <= invisible)
        return;

    const int n = text.length();
    // Half of 6n - 1 columns, without the gap after the last glyph. Empty text takes the other
    // branch and draws nothing.
    const float halfWidth = glyphAdvance * n - 2 > 0 ? (float) (glyphAdvance * n - 1) * pitch / 2 : pitch / 2;
    float x0 = inner.getX() + inner.getWidth() / 2 - halfWidth;
    const float y0 = gridTop (inner, pitch, dot);

    const auto glow = palette::displayCyan.withAlpha (alphaByte (glowAlpha * alpha));
    const auto core = coreColour().withAlpha (alphaByte (coreAlpha * alpha));

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        // Characters beyond ASCII are not narrowed to char; they use the glyph for code 0 and
        // still advance.
        const auto glyph = glyph5x7 (character < 128 ? (char) character : '\0');
        for (int row = 0; row < (int) glyph.size(); ++row)
            for (int column = 0; column < glyphColumns; ++column)
            {
                // The leftmost column is the highest of the five bits, so column 0 tests 1 << 4.
                if ((glyph[(std::size_t) row] & (1 << (glyphColumns - 1 - column))) == 0)
                    continue;
                const float dx = x0 + (float) column * pitch, dy = y0 + (float) row * pitch;
                g.setColour (glow);
                // The glow is wider than the dot by 0.4 pitch and starts 0.2 pitch earlier, which
                // keeps both concentric.
                g.fillEllipse (dx - glowGrowth / 2 * pitch, dy - glowGrowth / 2 * pitch, glowGrowth * pitch + dot,
                               glowGrowth * pitch + dot);
                g.setColour (core);
                g.fillEllipse (dx, dy, dot, dot);
            }
        x0 += glyphAdvance * pitch;
    }
}

void drawPreampNameDisplay (juce::Graphics& g, juce::Rectangle<float> area, int index, const NameCrossFade& fade)
{
    index = juce::jlimit (0, 7, index);

    const juce::Rectangle<float> inner (area.getX() + frameLeft, area.getY() + frameTop,
                                        std::max (0.0f, area.getWidth() - frameWidthLess),
                                        std::max (0.0f, area.getHeight() - frameHeightLess));
    // The tighter direction sets the pitch, so seven rows and 107 columns both fit.
    const float pitch = std::min (inner.getWidth() / gridColumns, inner.getHeight() / gridRows);
    const float dot = std::max (dotShare * pitch, smallestDot);

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (inner.toNearestInt());

    g.setColour (palette::displayCyan.withAlpha (unlitAlpha));
    const float top = gridTop (inner, pitch, dot);
    // Counted from the real width, so a wide area gets more than 107 columns; a zero pitch gives
    // none and avoids the division.
    const int columns = pitch > 0 ? juce::roundToInt (inner.getWidth() / pitch) : 0;
    for (int i = 0; i < (int) gridRows; ++i)
        for (int j = 0; j < columns; ++j)
            g.fillEllipse (inner.getX() + (float) j * pitch, top + (float) i * pitch, dot, dot);

    const DotMatrix matrix { g, inner, pitch, dot };
    const float t = juce::jlimit (0.0f, 1.0f, fade.fadeProgress);
    // A negative previous index means no name came before, so it becomes the current one and no
    // fade is drawn.
    const int previous = juce::jlimit (0, 7, fade.previousPreamp < 0 ? index : fade.previousPreamp);
    if (previous != index)
    {
        matrix.drawText (texts::preamps[(std::size_t) previous].displayName, outgoingNameAlpha (t));
        matrix.drawText (texts::preamps[(std::size_t) index].displayName, incomingNameAlpha (t));
    }
    else
    {
        matrix.drawText (texts::preamps[(std::size_t) index].displayName, 1.0f);
    }
}
} // namespace zarvek::pre
