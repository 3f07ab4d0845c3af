/*
 * Draws plate accents, captions, the header and labels from the bounds, width or scale the caller
 * passes, so they follow the window's size. Text gets its font from makeUiFont, which prefers the
 * bundled faces, and where a fit is tested measureTextWidth uses that same font. The order on a
 * plate matters: artwork first, then paintMetalPlate's lamp and frame, then the caption, since a
 * picture drawn later would cover them.
 */
#include "ui/painting/Painters.h"

#include "ui/HeaderLayout.h"
#include "ui/painting/KitFonts.h"
#include "ui/painting/KitColours.h"

#include <cmath>

namespace zarvek
{
namespace
{
    constexpr float designWidth = 1056.0f;

    // The lamp window, as fractions of the plate.
    constexpr float lampX = 0.2f, lampY = 0.444f, lampWidth = 0.0575f, lampHeight = 0.112f;
    // In pixels, not a fraction: the glow reaches 2.4 px beyond the lamp on a plate of any size.
    constexpr float glowSpread = 2.4f;

    /** Display cyan lightened towards white by 1 / 1.52, as the lit glass looks. */
    juce::Colour litLampColour()
    {
        constexpr double towardsWhite = 0.65789473;
        // Moves a channel towards 255 and drops the fraction: cyan's red 74 becomes 255 - 181 *
        // 0.658 = 135.9, stored as 135; green 222 becomes 233 and blue 216 becomes 229.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) * towardsWhite); };
        const auto cyan = kit::displayCyan;
        return juce::Colour (lighten (cyan.getRed()), lighten (cyan.getGreen()), lighten (cyan.getBlue()), (juce::uint8) 0xf5);
    }
} // namespace

void paintMetalPlate (juce::Graphics& g, juce::Rectangle<float> plate, bool lampLit, bool hoverFrame,
                      juce::Point<float> lampOffset)
{
    const auto x = plate.getX(), y = plate.getY(), w = plate.getWidth(), h = plate.getHeight();

    if (lampLit)
    {
        // With plateLampOffset, a 200 x 50 plate has its lamp 40 + 3.26 = 43.26 from the left and
        // 22.2 + 0.175 = 22.375 from the top, 11.5 wide and 5.6 high.
        const float x0 = x + lampX * w + lampOffset.x, y0 = y + lampY * h + lampOffset.y;
        const float w0 = lampWidth * w, h0 = lampHeight * h;

        g.setColour (kit::displayCyan.withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (x0 - glowSpread, y0 - glowSpread, std::max (0.0f, w0 + 2 * glowSpread),
                                std::max (0.0f, h0 + 2 * glowSpread), 1.5f);

        g.setColour (litLampColour());
        g.fillRoundedRectangle (x0, y0, w0, h0, 1.2f);

        g.setColour (kit::white.withAlpha ((juce::uint8) 0x75));
        g.drawLine (x0 + 0.8f, y0 + 0.7f, x0 + w0 - 0.8f, y0 + 0.7f, 0.65f);
    }

    if (hoverFrame)
    {
        g.setColour (kit::displayCyan.withAlpha ((juce::uint8) 0x3d));
        // The frame sits 4 px inside the plate; on a plate under 8 px its size is held at 0
        // instead of turning negative.
        g.drawRoundedRectangle (x + 4, y + 4, std::max (0.0f, w - 8), std::max (0.0f, h - 8), 5.0f, 1.0f);
    }
}

juce::Point<float> plateLampOffset (juce::Rectangle<float> plate)
{
    return { 0.0163f * plate.getWidth(), 0.0035f * plate.getHeight() };
}

juce::Font makeUiFont (int kind, float height, int styleFlags)
{
    const juce::String name = kind == uiFontMono ? "Consolas" : "Segoe UI";

    // The bundled face itself: a name alone would be resolved by whichever
    // look-and-feel is the framework's default, which may not know it.
    if (auto typeface = kitTypeface (name, (styleFlags & juce::Font::bold) != 0))
    {
        juce::Font font (typeface);
        font.setHeight (height);
        return font;
    }
    // kitTypeface knows both names, so this line is reached only when the embedded face itself
    // came back null.
    return juce::Font (name, height, styleFlags);
}

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

void paintPlateCaption (juce::Graphics& g, juce::Rectangle<float> plate, const juce::String& text)
{
    // Left 30 % for the lamp, right 14 % and 18 % top and bottom for the plate's rim.
    const auto x = plate.getX(), y = plate.getY(), w = plate.getWidth(), h = plate.getHeight();
    auto area = juce::Rectangle<int> (juce::roundToInt (x + 0.3f * w), juce::roundToInt (y + 0.18f * h),
                                      juce::roundToInt (0.56f * w), juce::roundToInt (0.64f * h));

    constexpr float platePictureHeight = 51.0f, captionOnPlate = 17.0f, narrowest = 0.85f;
    const auto font = makeUiFont (uiFontSans, h / platePictureHeight * captionOnPlate, juce::Font::bold);

    // A long caption filling the area would touch the lit lamp's glow: it keeps a
    // margin on the lamp's side, unless that would shorten it.
    constexpr float lampMargin = 0.02f;
    const auto clear = area.withTrimmedLeft (juce::roundToInt (lampMargin * w));
    // Tests the width at the tightest squeeze drawFittedText may apply. On a 200 px plate the area
    // is 112 px and 108 px with the margin, so text measuring up to 108 / 0.85 = 127 px keeps the
    // margin and longer text gets the full area.
    if (measureTextWidth (font, text) * narrowest <= (float) clear.getWidth())
        area = clear;

    g.setFont (font);
    g.setColour (kit::ivory);
    g.drawFittedText (text, area, juce::Justification::centred, 1, narrowest);
}

void paintHeader (juce::Graphics& g, int editorWidth, const juce::String& title)
{
    const auto& row = headerLayoutFor (editorWidth);
    const auto block = row.titleBlock;
    // Scaled by the layout row's own width, not editorWidth, so the text matches the title block
    // it is set in.
    const float s = (float) row.width / designWidth;

    const int titleHeight = std::min (block.getHeight(), juce::roundToInt (29.0f * s));
    const juce::Rectangle<int> titleLine (block.getX(), block.getY(), block.getWidth(), titleHeight);
    const juce::Rectangle<int> creditLine (block.getX(), block.getY() + titleHeight, block.getWidth(),
                                           block.getHeight() - titleHeight);

    g.setColour (kit::ivory.withAlpha ((juce::uint8) 0xf0));
    g.setFont (makeUiFont (uiFontSans, 28.0f * s, juce::Font::bold));
    g.drawFittedText (title, titleLine, juce::Justification::centredLeft, 1, 0.92f);

    g.setColour (kit::ivory.withAlpha ((juce::uint8) 0xc7));
    g.setFont (makeUiFont (uiFontSans, 11.5f * s, juce::Font::plain));
    g.drawFittedText ("by Anselm Zarvek", creditLine, juce::Justification::centredLeft, 1, 0.95f);
}

void paintImageLabel (juce::Graphics& g, const juce::Label& label, const juce::Image& plate, float scale, bool compact,
                      juce::Colour textColour)
{
    const auto W = (float) label.getWidth(), H = (float) label.getHeight();
    const auto s = scale;

    if (plate.isValid())
        g.drawImage (plate, { 0.5f, 0.5f, std::max (0.0f, W - 1), std::max (0.0f, H - 1) },
                     juce::RectanglePlacement::stretchToFit);

    const juce::Rectangle<float> textArea (4 * s, s, std::max (0.0f, W - 8 * s), std::max (0.0f, H - 2 * s));
    const float baseHeight = (compact ? 13.5f : 16.0f) * s;
    auto font = makeUiFont (uiFontSans, baseHeight, juce::Font::plain);

    // Shrink to fit, but never below 11 px at the base size: a longer text may overflow.
    const float room = std::max (1.0f, textArea.getWidth() - 8);
    const float measured = measureTextWidth (font, label.getText());
    // At scale 1 a label 108 px wide has a 100 px text area and 92 px of room: text measuring 115
    // px at height 16 shrinks to 92 / 115 * 16 = 12.8, while 184 px would give 8 and is held at
    // 11.
    if (measured > room)
        font = makeUiFont (uiFontSans, std::max (room / std::max (1.0f, measured) * baseHeight, 11 * s), juce::Font::plain);

    g.setFont (font);
    g.setColour (textColour);
    g.drawText (label.getText(), textArea, juce::Justification::centred, false);
}
} // namespace zarvek
