/*
 * Draws the editor's buttons, choosing the look by the key that keyOf gives for a button. Toggle
 * buttons arrive at drawToggleButton, which uses a header plate, a state picture, a lamp or a
 * selector badge, and otherwise draws the button from shapes in drawVectorToggle. Text buttons
 * arrive in two passes, background and then text. A header plate is painted whole in the first
 * pass, caption included, so the second must skip it.
 */
#include "ZarvekLookAndFeel.h"

#include "Palette.h"
#include "PictureProcessing.h"
#include "ui/painting/GainMatchLamp.h"
#include "ui/painting/Painters.h"

#include <ZarvekKitImages.h>

namespace zarvek
{
namespace
{
using namespace zarvek::pre::palette;

// The font is 0.52 of the button height within these limits: a height of 32 gives 16.64, 24 would
// give 12.48 and is raised to 15.5, 40 would give 20.8 and is cut to 19.
constexpr float textButtonFontShare = 0.52f, textButtonFontMin = 15.5f, textButtonFontMax = 19.0f;
// The same rule for toggle captions: a height of 40 gives 17.6, and 30 would give 13.2 and is
// raised to 16.
constexpr float toggleCaptionShare = 0.44f, toggleCaptionMin = 16.0f, toggleCaptionMax = 18.0f;

bool isHeaderPlate (const juce::String& key)
{
    // The space belongs to the prefix, so a key of just "HEADER" is no plate.
    return key.startsWith ("HEADER ");
}

/** The lamp, hover frame and caption of a header button; its plate is the editor's background. */
void drawHeaderPlate (juce::Graphics& g, juce::Button& button, bool lit, bool highlighted)
{
    const auto plate = button.getLocalBounds().toFloat();
    zarvek::paintMetalPlate (g, plate, lit, highlighted, zarvek::plateLampOffset (plate));
    zarvek::paintPlateCaption (g, plate, button.getButtonText());
}

// The result is an index into slopeImages, so the pictures must stand in this order. The choice
// hangs on the caption: a reworded "6" or "12" would get the third pair.
int slopePairFor (const juce::String& text)
{
    if (text == "6")
        return 0;
    if (text == "12")
        return 1;
    return 2; // "BES" and anything else
}

juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    return path;
}
} // namespace

// The pair holds the off picture first and the on picture second. False means that nothing was
// painted and the caller must draw the button another way.
bool DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawStateImage (juce::Graphics& g, juce::Rectangle<float> localBounds,
                                                                       const std::array<juce::Image, 2>& pair,
                                                                       bool toggleState) const
{
    const auto& picture = pair[toggleState ? 1 : 0];
    if (! picture.isValid())
        return false;
    g.drawImage (picture, localBounds, juce::RectanglePlacement::stretchToFit);
    return true;
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                                         bool shouldDrawButtonAsHighlighted,
                                                                         bool shouldDrawButtonAsDown)
{
    const auto key = keyOf (button);
    const bool on = button.getToggleState();
    const auto local = button.getLocalBounds().toFloat();

    if (isHeaderPlate (key))
    {
        // A plate also lights while it is held down, before its toggle state has changed.
        drawHeaderPlate (g, button, on || shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);
        return;
    }
    // The drawing is part of the condition: if the picture is missing, the key matches none of the
    // later cases and the button ends in drawVectorToggle. SLOPE below works the same way.
    if (key == "LOW CUT" && drawStateImage (g, local, lowCutPowerImages, on))
        return;
    if (key == "GAIN MATCH")
    {
        const auto plate = zarvek::pre::embeddedPicture (ZarvekKitImages::serviceSwitch_png, ZarvekKitImages::serviceSwitch_pngSize);
        zarvek::paintMatchLamp (g, button, plate, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }
    if (key == "SLOPE" && drawStateImage (g, local, slopeImages[(std::size_t) slopePairFor (button.getButtonText())], on))
        return;
    if (key == "CIRCUIT")
    {
        // Leaves a margin of 2 on each side, so 60 by 30 gives a badge of 56 by 26. The max keeps
        // a button smaller than 4 from getting a negative size.
        const juce::Rectangle<float> badge (2, 2, std::max (local.getWidth() - 4, 0.0f), std::max (local.getHeight() - 4, 0.0f));
        drawPreampSelectorButton (g, button.getButtonText(), badge, on, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }
    drawVectorToggle (g, button, key, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                             const juce::Colour&,
                                                                             bool shouldDrawButtonAsHighlighted,
                                                                             bool shouldDrawButtonAsDown)
{
    if (isHeaderPlate (keyOf (button)))
    {
        drawHeaderPlate (g, button, button.getToggleState() || shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);
        return;
    }
    // The button's own colour even when it is on: a toggled text button keeps its off colour.
    LookAndFeel_V4::drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId),
                                          shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                       bool shouldDrawButtonAsHighlighted,
                                                                       bool shouldDrawButtonAsDown)
{
    // The caption of a plate was painted with its background; drawing it here would put a second
    // one on top.
    if (! isHeaderPlate (keyOf (button)))
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font DadereRurAudioProcessorEditor::ZarvekLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    const float height = juce::jlimit (textButtonFontMin, textButtonFontMax, textButtonFontShare * (float) buttonHeight);
    return zarvek::makeUiFont (zarvek::uiFontSans, height, juce::Font::bold);
}

// Paints from back to front: shadow, body, inset, window, grain, highlight line, outline, glow and
// caption. Each of the nested boxes takes its size from the one around it, so a changed margin
// moves what lies inside. The order matters, since the grain would cover the line and caption if
// it came later.
void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawVectorToggle (juce::Graphics& g, juce::ToggleButton& button,
                                                                         const juce::String& key, bool highlighted,
                                                                         bool pressed) const
{
    const float W = (float) button.getWidth(), H = (float) button.getHeight();
    const float w0 = std::max (W - 4, 0.0f), h0 = std::max (H - 4, 0.0f);
    // Slope buttons get the grey, glowing variant; other keys get the ivory one.
    const bool compact = key == "SLOPE";
    const bool on = button.getToggleState();
    const auto accent = amberLight;

    // Shadow and body.
    const juce::Rectangle<float> body (2, 2, w0, h0);
    const auto bodyPath = roundedRectangle (body, 3.4f);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 219), 5, { 0, 4 }).drawForPath (g, bodyPath);
    juce::ColourGradient bodyGradient (steelGrey.brighter (0.74f), 2, 2, juce::Colours::black, 2 + w0, 2 + h0, false);
    bodyGradient.addColour (0.3, juce::Colour (0xff9b9b91));
    bodyGradient.addColour (0.67, juce::Colour (0xff252728));
    g.setGradientFill (bodyGradient);
    g.fillPath (bodyPath);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 240));
    g.strokePath (bodyPath, juce::PathStrokeType (1.2f));

    // Inset.
    const float w1 = std::max (w0 - 4.6f, 0.0f), h1 = std::max (h0 - 4.6f, 0.0f);
    // The body starts at 2 and this at 4.3, and it is 4.6 smaller, which leaves an even rim of
    // 2.3.
    const juce::Rectangle<float> inset (4.3f, 4.3f, w1, h1);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 240));
    g.fillRoundedRectangle (inset, 2.5f);
    g.setColour (steelGrey.brighter (0.3f).withAlpha ((juce::uint8) 122));
    g.drawRoundedRectangle (inset, 2.5f, 0.9f);

    // Window.
    const float w2 = std::max (w1 - 4, 0.0f), h2 = std::max (h1 - 4, 0.0f);
    // The window sits 2 inside the inset, at 6.3. Pressing moves it down by 0.8 without changing
    // its size, and what is drawn later follows because it is placed from t.
    const float t = pressed ? 7.1f : 6.3f;
    const juce::Rectangle<float> window (6.3f, t, w2, h2);
    juce::Colour top, base, upperStop, lowerStop;
    // Picks four colours for the window, from top to bottom: top, upperStop at 0.34, lowerStop at
    // 0.78 and base. When on, both variants use the accent; when off, they differ.
    if (on)
    {
        top = accent.brighter (0.92f);
        base = accent.darker (0.42f);
        upperStop = accent.brighter (0.4f);
        lowerStop = accent.darker (0.08f);
    }
    else
    {
        top = compact ? steelGrey.darker (0.42f) : ivory.brighter (0.13f);
        base = compact ? panelBlack.brighter (0.07f) : ivory.darker (0.38f);
        // Lies 22 percent of the way from top to base, though it is placed at 34 percent of the
        // height, so the upper part stays closer to the top colour.
        upperStop = top.interpolatedWith (base, 0.22f);
        lowerStop = base.brighter (0.1f);
    }
    juce::ColourGradient windowGradient (top, 6.3f, t, base, 6.3f, t + h2, false);
    windowGradient.addColour (0.34, upperStop);
    windowGradient.addColour (0.78, lowerStop);
    g.setGradientFill (windowGradient);
    g.fillRoundedRectangle (window, 1.8f);

    if (grainImage.isValid())
    {
        // Restores the clip region at the end of the block; without it the outline and caption
        // below would be cut to the grain's area.
        const juce::Graphics::ScopedSaveState state (g);
        // Clips 0.8 inside the window on every side, so the stretched picture leaves the edge
        // free.
        g.reduceClipRegion (roundedRectangle ({ 7.1f, t + 0.8f, std::max (w2 - 1.6f, 0.0f), std::max (h2 - 1.6f, 0.0f) }, 1.3f));
        g.setOpacity (0.72f);
        g.drawImage (grainImage, window, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (juce::Colours::white.withAlpha (compact ? 0.58f : 0.42f));
    // Runs from 2 inside the window's left edge to 2 inside its right: 6.3 + w2 - 2 is 4.3 + w2.
    g.drawLine (8.3f, t + 1.1f, 4.3f + w2, t + 1.1f, 1.0f);

    g.setColour ((compact ? accent : steelGrey).darker (0.72f));
    // Hovering shows only in this thicker outline.
    g.drawRoundedRectangle (window, 1.8f, highlighted ? 1.25f : 1.0f);

    if (compact)
    {
        // Centred in the window, since 0.23 + 0.54 + 0.23 and 0.19 + 0.62 + 0.19 both make 1.
        const juce::Rectangle<float> glow (6.3f + 0.23f * w2, t + 0.19f * h2, 0.54f * w2, 0.62f * h2);
        // A radial gradient, from white in the middle to a fully transparent accent at the
        // distance of the corner; pressing dims it.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (pressed ? 0.28f : 0.48f), glow.getCentreX(),
                                                 glow.getCentreY(), accent.withAlpha (0.0f), glow.getRight(),
                                                 glow.getBottom(), true));
        g.fillRoundedRectangle (glow, 2.0f);
    }

    // Caption.
    const float captionHeight = juce::jlimit (toggleCaptionMin, toggleCaptionMax, toggleCaptionShare * H);
    g.setFont (zarvek::makeUiFont (zarvek::uiFontSans, captionHeight, juce::Font::bold));
    g.setColour (compact ? panelBlack : ivory.withAlpha ((juce::uint8) 240));
    // Rounding turns the 6.3 of a released button into 6 and the 7.1 of a pressed one into 7, so
    // the caption moves by a whole pixel. Text too long for the window ends in an ellipsis.
    g.drawText (button.getButtonText(), juce::Rectangle<int> (6, juce::roundToInt (t), juce::roundToInt (w2), juce::roundToInt (h2)),
                juce::Justification::centred, true);
}
} // namespace zarvek
