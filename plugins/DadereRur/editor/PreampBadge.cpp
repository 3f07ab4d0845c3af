/*
 * Draws a preamp selector button, from a ready picture if there is one for its caption and state,
 * otherwise as a vector badge. The caption is the key to both: its row in the badge table is also
 * the index into the picture arrays, and the row holds the colours, outline, font and emblem of
 * the vector form. The vector form is built in layers from the shadows up, so the order of the
 * drawing calls decides what covers what.
 */
#include "ZarvekLookAndFeel.h"

#include "Palette.h"
#include "ui/painting/Painters.h"

#include <array>

namespace zarvek
{
namespace
{
using namespace zarvek::pre::palette;

// Used twice per badge, for the body and for the smaller screen inside it. A new value needs its
// own case in bodyShape, or it comes out as a rounded rectangle.
enum class Outline
{
    twelve,
    transformer,
    octagon,
    shield,
    seventyThree,
    hexagonTop,
    rounded
};

// The value also decides the layering: drawVectorBadge puts ventSlots and coils under the caption.
enum class Emblem
{
    ventSlots,
    coils,
    curveAndStem,
    chevron,
    lamp,
    gradedVents,
    ruleWithDiamond,
    peakedRule
};

/** One badge: character and screen colours, outline, caption font and emblem. */
struct Badge
{
    // Compared whole and with case, so it must equal the button's caption exactly.
    const char* caption;
    juce::uint32 light, dark;
    Outline outline;
    // kerning is a share of the font height: 0.04 at height 20 adds 0.8 units between letters.
    // captionCut is taken off the bottom of the caption's area, and since the text is centred a
    // cut of 10 lifts it by 5.
    float fontHeight, kerning, captionCut;
    Emblem emblem;
};

// The row order is also the order of the preampOnImages and preampOffImages arrays, so moving a
// row means moving its pictures too.
constexpr std::array<Badge, 8> badges { {
    { "12", 0xffb74b41, 0xff292c2d, Outline::twelve, 22, 0, 0, Emblem::ventSlots },
    { "TR", 0xffc47d48, 0xff292c2d, Outline::transformer, 17, 0, 0, Emblem::coils },
    { "GR", 0xff75a6b7, 0xff17303b, Outline::octagon, 19, 0, 9, Emblem::curveAndStem },
    { "P1", 0xff70a5b1, 0xff24343a, Outline::shield, 20, 0.04f, 4, Emblem::chevron },
    { "73", 0xffb9b2a6, 0xff292c2d, Outline::seventyThree, 21, -0.02f, 6, Emblem::lamp },
    { "25", 0xffc3a45d, 0xff352f1e, Outline::hexagonTop, 20, 0.04f, 0, Emblem::gradedVents },
    { "RED", 0xffc25258, 0xff3a2023, Outline::rounded, 18, 0.05f, 10, Emblem::ruleWithDiamond },
    { "4K", 0xff7eb4bd, 0xff203237, Outline::rounded, 19, 0, 10, Emblem::peakedRule },
} };

/** A caption outside the eight: the "25" badge rules on a rounded body. */
constexpr Badge otherBadge { "", 0xffc3a45d, 0xff292c2d, Outline::rounded, 20, 0.04f, 0, Emblem::gradedVents };

constexpr float roundedCorner = 5.0f;
// Width of the body left visible around the screen on each side; the screen is 6.2 units smaller
// both ways.
constexpr float screenInset = 3.1f;

// Gives -1 for a caption outside the table, which callers must test before using it as an index.
int badgeIndex (const juce::String& caption)
{
    for (int i = 0; i < (int) badges.size(); ++i)
        if (caption == badges[(std::size_t) i].caption)
            return i;
    return -1;
}

// Both possible results are constants with static lifetime, so the reference stays valid.
const Badge& badgeFor (const juce::String& caption)
{
    const int index = badgeIndex (caption);
    return index >= 0 ? badges[(std::size_t) index] : otherBadge;
}

juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (const auto& p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    // Draws the last edge back to the first point, so callers do not repeat that point.
    path.closeSubPath();
    return path;
}

// Corners mix fixed units with shares of the size. With x = 0 and a width of 60, the twelve
// outline has its top edge from 0.19 x 60 = 11.4 to 48.6, while its feet stay 4 units in at any
// size.
juce::Path bodyShape (Outline outline, juce::Rectangle<float> rect)
{
    const float x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
    const float r = x + w, b = y + h;
    switch (outline)
    {
        case Outline::twelve:
            return polygon ({ { x + 0.19f * w, y }, { r - 0.19f * w, y }, { r - 2, y + 0.27f * h }, { r - 4, b }, { x + 4, b }, { x + 2, y + 0.27f * h } });
        case Outline::transformer:
            return polygon ({ { x + 7, y }, { r - 3, y }, { r, y + 0.5f * h }, { r - 5, b }, { x + 3, b }, { x, y + 0.5f * h } });
        case Outline::octagon:
            return polygon ({ { x + 7, y }, { r - 7, y }, { r, y + 7 }, { r, b - 7 }, { r - 7, b }, { x + 7, b }, { x, b - 7 }, { x, y + 7 } });
        case Outline::shield:
            return polygon ({ { x + 3, y }, { r - 3, y }, { r, y + 0.38f * h }, { r - 0.26f * w, b }, { x + 0.26f * w, b }, { x, y + 0.38f * h } });
        case Outline::seventyThree:
            return polygon ({ { x + 7, y }, { r - 7, y }, { r, y + 0.38f * h }, { r - 7, b }, { x + 7, b }, { x, y + 0.38f * h } });
        case Outline::hexagonTop:
            return polygon ({ { x, y + 0.22f * h }, { x + 0.16f * w, y }, { r - 0.16f * w, y }, { r, y + 0.22f * h }, { r - 0.12f * w, b }, { x + 0.12f * w, b } });
        // Leaves the switch for the rounded rectangle below.
        case Outline::rounded:
            break;
    }
    juce::Path path;
    path.addRoundedRectangle (rect, roundedCorner);
    return path;
}

void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    g.drawLine (x1, y1, x2, y2, thickness);
}

// Places emblems by the screen's edges and centre, mostly up from the bottom edge, where
// captionCut leaves room. The on state brightens only the coils, lamp, diamond and peaked rule;
// the other emblems look the same in both states.
void drawEmblem (juce::Graphics& g, const Badge& badge, juce::Rectangle<float> S, bool on)
{
    const juce::Colour L (badge.light);
    const float cx = S.getCentreX(), sr = S.getRight(), sb = S.getBottom();

    switch (badge.emblem)
    {
        case Emblem::ventSlots:
            // The cast selects the overload that takes 0 to 255; a float would be read as 0 to 1.
            g.setColour (L.withAlpha ((juce::uint8) 235));
            // Each slot is 8 long, so starting at sr - 13 ends 5 units from the right edge and
            // mirrors the left group.
            for (const float x0 : { S.getX() + 5, sr - 13 })
                for (const float dy : { 10.0f, 13.2f, 16.4f })
                    line (g, x0, S.getY() + dy, x0 + 8, S.getY() + dy, 1.2f);
            break;
        case Emblem::coils:
        {
            // coilSpacing is the width of the pair, not the step between them: the second coil
            // moves by 31 - 19.22 = 11.78, so the two overlap by 7.44.
            constexpr float coilWidth = 19.22f, coilSpacing = 31.0f;
            g.setColour (L.brighter (on ? 0.42f : 0.12f));
            const juce::Rectangle<float> coil (S.getX() + 3, S.getY() + 5, coilWidth, std::max (S.getHeight() - 10, 0.0f));
            g.drawEllipse (coil, 2.2f);
            g.drawEllipse (coil.translated (coilSpacing - coilWidth, 0), 2.2f);
            break;
        }
        case Emblem::curveAndStem:
        {
            // The curve and the stem share one path, so a single stroke paints their crossing once
            // and the 0.9 alpha does not build up there.
            juce::Path path;
            path.startNewSubPath (S.getX() + 7, sb - 7);
            path.cubicTo (S.getX() + 19, sb - 13, sr - 21, sb - 2, sr - 7, sb - 8);
            path.startNewSubPath (cx, sb - 3);
            path.lineTo (cx, sb - 14);
            g.setColour (L.withAlpha (0.9f));
            g.strokePath (path, juce::PathStrokeType (1.2f));
            break;
        }
        case Emblem::chevron:
            g.setColour (L.withAlpha (0.7f));
            line (g, cx - 12, sb - 6, cx, sb - 11, 1.1f);
            line (g, cx, sb - 11, cx + 12, sb - 6, 1.1f);
            break;
        case Emblem::lamp:
            g.setColour (juce::Colours::black.withAlpha (0.88f));
            // Both discs centre on sb - 4.2 (8.2 - 4 and 7 - 2.8), which leaves an even black ring
            // 1.2 wide.
            g.fillEllipse (cx - 4.0f, sb - 8.2f, 8, 8);
            g.setColour (signalRed.brighter (on ? 0.55f : 0.12f));
            g.fillEllipse (cx - 2.8f, sb - 7, 5.6f, 5.6f);
            break;
        case Emblem::ruleWithDiamond:
            g.setColour (L.brighter (on ? 0.48f : 0.1f));
            // The rule stops 6 units either side of the centre, where the diamond's corners begin,
            // so no line runs through it.
            line (g, cx - 18, sb - 8, cx - 6, sb - 8, 1.3f);
            line (g, cx + 6, sb - 8, cx + 18, sb - 8, 1.3f);
            g.strokePath (polygon ({ { cx - 6, sb - 8 }, { cx, sb - 12.5f }, { cx + 6, sb - 8 }, { cx, sb - 3.5f } }),
                          juce::PathStrokeType (1.25f));
            break;
        case Emblem::peakedRule:
        {
            juce::Path path;
            path.startNewSubPath (S.getX() + 9, sb - 8);
            path.lineTo (cx - 7, sb - 8);
            // A quadratic curve reaches halfway to its control point: the peak is at sb - 11.5,
            // 3.5 above the rule.
            path.quadraticTo (cx, sb - 15, cx + 7, sb - 8);
            path.lineTo (sr - 9, sb - 8);
            g.setColour (L.brighter (on ? 0.48f : 0.1f));
            g.strokePath (path, juce::PathStrokeType (1.35f));
            break;
        }
        case Emblem::gradedVents:
            g.setColour (L.withAlpha (0.78f));
            for (int j = 0; j < 3; ++j)
            {
                const float y = S.getY() + S.getHeight() / 2 - 5 + 5.0f * (float) j;
                // The slots grow from the edges inwards: 7, 8.5 and 10 long from top to bottom.
                const float length = 7 + 1.5f * (float) j;
                line (g, S.getX() + 4, y, S.getX() + 4 + length, y, 1.0f);
                line (g, sr - 4, y, sr - 4 - length, y, 1.0f);
            }
            break;
    }
}

void drawCaption (juce::Graphics& g, const Badge& badge, const juce::String& caption, juce::Rectangle<float> S, bool on)
{
    auto font = zarvek::makeUiFont (zarvek::uiFontSans, badge.fontHeight, juce::Font::bold);
    font.setExtraKerningFactor (badge.kerning);
    g.setFont (font);
    g.setColour (on ? amberLight.brighter (0.55f) : ivory.withAlpha ((juce::uint8) 245));
    // The cut is limited to the screen's height, so a very small badge gives an empty area and not
    // a negative one.
    const auto area = S.withTrimmedBottom (std::min (badge.captionCut, S.getHeight())).toNearestInt();
    g.drawText (caption, area, juce::Justification::centred, true);
}
} // namespace

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawPreampSelectorButton (juce::Graphics& g, const juce::String& caption,
                                                                                 juce::Rectangle<float> bounds, bool toggleState,
                                                                                 bool highlighted, bool pressed) const
{
    if (pressed)
        bounds.translate (0, 1);

    const int index = badgeIndex (caption);
    if (index >= 0)
    {
        // The toggle state picks the set and the caption the entry. An invalid picture falls
        // through to the vector badge, so either state can lack its picture on its own.
        const auto& picture = (toggleState ? preampOnImages : preampOffImages)[(std::size_t) index];
        if (picture.isValid())
        {
            g.drawImage (picture, bounds, juce::RectanglePlacement::stretchToFit);
            // The picture is the same with or without the mouse over it, so the highlight is an
            // outline on top. The vector badge brightens its screen instead.
            if (highlighted)
            {
                g.setColour (displayCyan.withAlpha (0.34f));
                g.drawRoundedRectangle (bounds.getX() + 1.2f, bounds.getY() + 1.2f, std::max (bounds.getWidth() - 2.4f, 0.0f),
                                        std::max (bounds.getHeight() - 2.4f, 0.0f), 5.0f, 1.2f);
            }
            // Returns without drawing a caption, so the picture has to carry its own.
            return;
        }
    }
    drawVectorBadge (g, caption, bounds, toggleState, highlighted);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawVectorBadge (juce::Graphics& g, const juce::String& caption,
                                                                        juce::Rectangle<float> R, bool on, bool highlighted) const
{
    const auto& badge = badgeFor (caption);
    const juce::Colour L (badge.light), D (badge.dark);

    const auto body = bodyShape (badge.outline, R);
    // The cyan glow and the dark shadow both go down before the body, which covers their inner
    // part and leaves only what spreads past its edge.
    if (on)
        juce::DropShadow (displayCyan.withAlpha ((juce::uint8) 128), 10, {}).drawForPath (g, body);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 224), 6, { 0, 4 }).drawForPath (g, body);

    juce::ColourGradient bodyGradient (on ? displayCyan.brighter (0.2f) : L.brighter (0.38f), R.getX(), R.getY(),
                                       juce::Colours::black, R.getRight(), R.getBottom(), false);
    // Stops run from the top left corner to the bottom right: the lit or badge colour fades by
    // 0.38, is nearly black at 0.74 and ends black.
    bodyGradient.addColour (0.38, on ? displayCyan.darker (0.12f) : L.darker (0.42f));
    bodyGradient.addColour (0.74, juce::Colour (0xff17191a));
    g.setGradientFill (bodyGradient);
    g.fillPath (body);

    // The inset is limited at zero, so a badge narrower than 6.2 units gets an empty screen.
    const juce::Rectangle<float> S (R.getX() + screenInset, R.getY() + screenInset, std::max (R.getWidth() - 2 * screenInset, 0.0f),
                                    std::max (R.getHeight() - 2 * screenInset, 0.0f));
    const auto screen = bodyShape (badge.outline, S);
    juce::ColourGradient screenGradient (highlighted ? D.brighter (0.16f) : D, S.getX(), S.getY(), panelBlack, S.getRight(),
                                         S.getBottom(), false);
    screenGradient.addColour (0.46, D.darker (0.14f));
    g.setGradientFill (screenGradient);
    g.fillPath (screen);

    if (grainImage.isValid())
    {
        // The saved state ends the clip and the opacity with this block. The rim below is stroked
        // along the clip's own edge, so it would lose its outer half if the clip stayed.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (screen);
        g.setOpacity (0.72f);
        g.drawImage (grainImage, S, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (on ? displayCyan.withAlpha (0.98f) : L.withAlpha (0.7f));
    g.strokePath (screen, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 64));
    g.drawLine (S.getX() + 5, S.getY() + 1.2f, S.getRight() - 5, S.getY() + 1.2f, 0.8f);

    // The first two badges draw their emblem under the caption, the others over it.
    const bool emblemFirst = badge.emblem == Emblem::ventSlots || badge.emblem == Emblem::coils;
    if (emblemFirst)
        drawEmblem (g, badge, S, on);
    drawCaption (g, badge, caption, S, on);
    if (! emblemFirst)
        drawEmblem (g, badge, S, on);
}
} // namespace zarvek
