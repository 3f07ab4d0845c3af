/*
 * Paints the sliders with JUCE graphics calls. A rotary slider whose name has a valid picture gets
 * a fixed body with a pointer turned over it; the others get a knob built from gradients, ticks
 * and paths. A horizontal slider gets a track picture revealed up to the value and a cap at that
 * point, while other linear styles go to the stock JUCE drawing. Picture positions come from the
 * same geometry functions as the slider layout, so both follow one design space. The images are
 * members loaded by the constructor.
 */
#include "ZarvekLookAndFeel.h"

#include "DesignGeometry.h"
#include "Palette.h"
#include "SliderGeometry.h"

#include <cmath>

namespace zarvek
{
namespace
{
using namespace zarvek::pre;

juce::Rectangle<float> centredSquare (juce::Point<float> centre, float side)
{
    return { centre.x - side / 2, centre.y - side / 2, side, side };
}

// Ignores the picture's own proportions, so a caller that must not distort it passes an area of
// the right shape, as drawLinearSlider does for its track and cap.
void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

/** The sizes of the two vector knobs: the compact one of the linear sliders' names and the full one. */
struct VectorKnobStyle
{
    // Lengths here are in drawing units and do not grow with the knob, except pointerTip and
    // pointerBase, which are fractions of the face radius. The two styles below are filled by
    // position, so a field added or moved here must change in both lists.
    float shadowRadius, shadowOffset;
    // Must be at least 2, because the tick angle divides by ticks - 1.
    int ticks;
    // tickOuter is measured outwards from the knob's radius, and the tick lengths run inwards from
    // there.
    float tickOuter, endTickLength, tickLength, tickShadowWidth, tickWidth;
    float ringOutline, faceInset, bezelGrowth, bezelShadow;
    float arcRadius, arcAlpha, arcWidth;
    float pointerTip, pointerBase, pointerWidth;
};

constexpr VectorKnobStyle compactKnob { 4, 2, 11, 1, 4.2f, 2.8f, 1.4f, 1.0f, 1.0f, 7, 2.1f, 0.9f, 1, 0.72f, 1.25f, 0.82f, 0.38f, 3.2f };
constexpr VectorKnobStyle fullKnob { 7, 4, 13, 4, 7.0f, 4.6f, 1.8f, 1.25f, 2.0f, 24, 4.0f, 1.8f, 3, 0.66f, 1.65f, 0.91f, 0.43f, 4.7f };
// The padding leaves room for what is drawn outside the knob's square: the full knob's ticks reach
// 4 beyond it, so 7 leaves 3 for their width and shadow.
constexpr float mixPad = 5, knobPad = 7; // only "MIX" is padded less; LOW CUT FREQUENCY keeps 7

juce::Colour vectorFaceColour (const juce::String& name)
{
    using namespace zarvek::pre::palette;
    if (name == "HEADROOM")
        return signalRed;
    if (name == "TEXTURE")
        return signalOrange;
    if (name == "INPUT")
        return juce::Colour (0xff126d78);
    if (name == "LOW CUT FREQUENCY")
        return steelGrey.darker (0.36f);
    // OUTPUT, MIX and unknown names end here.
    return signalBlue;
}

// Angles follow JUCE's rotary convention: 0 points up and growing values turn clockwise, hence
// sine for x and a subtracted cosine for y. With radius 10 and an angle of pi / 2 the point lies
// 10 to the right of the centre.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Path ellipseOf (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addEllipse (area);
    return path;
}

// Linear gradient from the top left to the bottom right corner; callers may add stops in between.
juce::ColourGradient diagonal (juce::Colour from, juce::Colour to, juce::Rectangle<float> area)
{
    return { from, area.getX(), area.getY(), to, area.getRight(), area.getBottom(), false };
}
} // namespace

juce::Slider::SliderLayout DadereRurAudioProcessorEditor::ZarvekLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (const auto layout = preSliderLayout (slider))
        return *layout;
    // Sliders without a layout of their own keep the stock JUCE one.
    return LookAndFeel_V4::getSliderLayout (slider);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width,
                                                                         int height, float sliderPos, float rotaryStartAngle,
                                                                         float rotaryEndAngle, juce::Slider& slider)
{
    const int knob = pictureKnobIndex (slider.getName());
    // The index is tested first, since -1 would become a huge array position. A picture knob whose
    // body image failed to load falls through to the vector knob, so it can still be read and
    // turned.
    if (knob >= 0 && knobFixedImages[(std::size_t) knob].isValid())
        drawPictureKnob (g, knob, width, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    else
        drawVectorKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawPictureKnob (juce::Graphics& g, int knobIndex, int width,
                                                                        float sliderPos, float rotaryStartAngle,
                                                                        float rotaryEndAngle, juce::Slider& slider) const
{
    const float side = design::knobPictureFraction * (float) width;
    // The centre comes from the design space and not from the x, y and height JUCE passes in, so
    // the knob stays on its place in the artwork even when the slider's bounds are rounded.
    const auto centre = knobCentreInSlider (slider, knobIndex);
    const auto square = centredSquare (centre, side);
    drawStretched (g, knobFixedImages[(std::size_t) knobIndex], square);

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto& pointer = knobPointerImages[(std::size_t) knobIndex];
    if (! pointer.isValid())
        return;
    // Restores the transform on return, otherwise everything painted later with this context would
    // be rotated as well.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    // The pointer picture fills the same square as the body, so turning it about the shared centre
    // keeps the two aligned.
    drawStretched (g, pointer, square);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawVectorKnob (juce::Graphics& g, int x, int y, int width,
                                                                       int height, float sliderPos, float rotaryStartAngle,
                                                                       float rotaryEndAngle, juce::Slider& slider) const
{
    using namespace zarvek::pre::palette;
    const auto name = slider.getName();
    const bool compact = name == "MIX" || name == "LOW CUT FREQUENCY";
    const auto& style = compact ? compactKnob : fullKnob;

    // 1. The knob's square, centred in the padded area.
    const float pad = name == "MIX" ? mixPad : knobPad;
    // Clamped at zero, so a slider smaller than its padding yields an empty square instead of a
    // negative size. A 100 x 80 area with padding 7 leaves 86 x 66, giving side 66 and r 33.
    const juce::Rectangle<float> area ((float) x + pad, (float) y + pad, std::max ((float) width - 2 * pad, 0.0f),
                                       std::max ((float) height - 2 * pad, 0.0f));
    const float side = std::min (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    const float r = side / 2;
    const juce::Point<float> centre (square.getX() + r, square.getY() + r);
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto face = vectorFaceColour (name);

    // 3. Shadow under the knob.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 158), (int) style.shadowRadius,
                      { 0, (int) style.shadowOffset })
        .drawForPath (g, ellipseOf (compact ? square.reduced (2) : square));

    // 4. Scale ticks, each with a shadow.
    for (int i = 0; i < style.ticks; ++i)
    {
        const bool end = i == 0 || i == style.ticks - 1;
        // Spreads the ticks evenly with one on each end of the travel: of 13 ticks, number 6 sits
        // at 6 / 12, exactly half way.
        const float a = rotaryStartAngle + (float) i / (float) (style.ticks - 1) * (rotaryEndAngle - rotaryStartAngle);
        const float outer = r + style.tickOuter;
        const float length = end ? style.endTickLength : style.tickLength;
        const auto from = onCircle (centre, outer - length, a), to = onCircle (centre, outer, a);
        const juce::Point<float> shadowShift (0.7f, 0.8f);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 115));
        // The shadow is shifted by a fixed amount on screen, so it falls to the lower right of
        // every tick whatever its angle.
        g.drawLine ({ from + shadowShift, to + shadowShift }, style.tickShadowWidth);
        g.setColour (ivory.withAlpha (end ? 0.56f : 0.92f));
        g.drawLine ({ from, to }, style.tickWidth);
    }

    // 5. The ring: the keyed picture, or a plain gradient ring.
    const auto ring = compact ? square.reduced (2) : square.expanded (2);
    if (compact || ! knobRingImage.isValid())
    {
        juce::ColourGradient gradient = diagonal (steelGrey.darker (0.48f), juce::Colours::black, ring);
        gradient.addColour (0.48, juce::Colour (0xff263039));
        g.setGradientFill (gradient);
        g.fillEllipse (ring);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 235));
        g.drawEllipse (ring, style.ringOutline);
    }
    else
    {
        {
            const juce::Graphics::ScopedSaveState state (g);
            // The picture is scaled to cover the whole ring area, and the elliptical clip cuts off
            // what lies outside the circle. The inner scope ends the clip and the opacity before
            // the two outlines are drawn.
            g.reduceClipRegion (ellipseOf (ring));
            g.setOpacity (0.98f);
            g.drawImage (knobRingImage, ring, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        }
        g.setColour (steelGrey.brighter (0.48f).withAlpha ((juce::uint8) 158));
        g.drawEllipse (ring.reduced (1.4f), 1.15f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 194));
        g.drawEllipse (ring.reduced (5.0f), 1.0f);
    }

    // 6.-8. Bezel and face.
    const float faceSide = std::max (ring.getWidth() - 2 * style.faceInset, 0.0f);
    const auto F = juce::Rectangle<float> (faceSide, faceSide).withCentre (ring.getCentre());

    const auto bezel = F.expanded (style.bezelGrowth);
    juce::ColourGradient bezelGradient = diagonal (steelGrey.darker (0.68f), juce::Colours::black, bezel);
    bezelGradient.addColour (0.34, juce::Colour (0xff596168));
    bezelGradient.addColour (0.68, juce::Colour (0xff171b1e));
    g.setGradientFill (bezelGradient);
    g.fillEllipse (bezel);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 199));
    // Painted over the larger bezel disc, so a rim of the bezel stays visible: 4.0 - 1.8 = 2.2
    // wide on the full knob. The face then covers all but a dark ring of 1.8.
    g.fillEllipse (F.expanded (style.bezelShadow));

    // Radial, centred at 27 and 18 percent of the face and reaching its full colour at the lower
    // right corner, so the light seems to come from the upper left.
    juce::ColourGradient faceGradient (face.brighter (0.48f), F.getX() + 0.27f * faceSide, F.getY() + 0.18f * faceSide,
                                       face.darker (0.62f), F.getX() + faceSide, F.getY() + faceSide, true);
    faceGradient.addColour (0.38, face.brighter (0.12f));
    faceGradient.addColour (0.78, face.darker (0.2f));
    g.setGradientFill (faceGradient);
    g.fillEllipse (F);

    // 9. Grain on the face.
    if (grainImage.isValid())
    {
        // Keeps the clip and the opacity from reaching the rims, the arc and the pointer below.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (ellipseOf (F.reduced (1.0f)));
        g.setOpacity (0.92f);
        drawStretched (g, grainImage, F);
    }

    // 10. Rims.
    g.setColour (ivory.withAlpha ((juce::uint8) 87));
    g.drawEllipse (F.reduced (0.7f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 23));
    g.drawEllipse (F.reduced (2.2f), 0.8f);

    // 11. Value arc.
    juce::Path arc;
    // Runs from the start of the travel to the current angle, the same angle that turns the
    // pointer, so the arc ends where the pointer aims.
    arc.addCentredArc (centre.x, centre.y, r + style.arcRadius, r + style.arcRadius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (ivory.withAlpha (style.arcAlpha));
    g.strokePath (arc, juce::PathStrokeType (style.arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // 12. Pointer: shadow, body, outline.
    const float h = faceSide / 2;
    const float tip = style.pointerTip * h, base = style.pointerBase * h, wp = style.pointerWidth;
    juce::Path pointer;
    // Built around the origin and pointing up, which is angle 0. It spans from -tip to -base and
    // so stops short of the centre: a face 22 wide has h 11 and a full pointer from about 10.0
    // down to 4.7.
    pointer.addRoundedRectangle (-wp / 2, -tip, wp, tip - base, 0.35f * wp);
    // Rotation has to come before the move to the centre; the other way round the pointer would
    // swing about the component's origin.
    const auto place = juce::AffineTransform::rotation (angle).translated (centre);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 158));
    // The offset is applied before the rotation, so unlike the tick shadows it turns with the
    // pointer.
    g.fillPath (pointer, juce::AffineTransform::translation (1.2f, 1.4f).followedBy (place));
    g.setColour (ivory.brighter (0.16f));
    g.fillPath (pointer, place);
    g.setColour (steelGrey.darker (0.26f).withAlpha ((juce::uint8) 199));
    g.strokePath (pointer, juce::PathStrokeType (0.8f), place);
}

void DadereRurAudioProcessorEditor::ZarvekLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width,
                                                                         int height, float sliderPos, float minSliderPos,
                                                                         float maxSliderPos,
                                                                         juce::Slider::SliderStyle style,
                                                                         juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto track = linearTrackBounds (slider);
    const float s = linearSliderScale (slider);
    const bool mix = slider.getName() == "MIX";
    const auto& trackImage = mix ? mixTrackImage : lowCutTrackImage;
    const auto& capImage = mix ? mixCapImage : lowCutCapImage;

    // Taken from the slider's value rather than sliderPos, and applied to the unrounded track, so
    // the end point does not depend on the rounded bounds given to JUCE. A proportion of 0.25 on a
    // track at 10 with width 200 ends at 60.
    const float proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const float end = track.getX() + proportion * track.getWidth();

    // The fill shows only left of the value, and only while what the slider sets is in use;
    // the groove itself is the surface's.
    const bool lit = slider.getProperties().getWithDefault (trackLitProperty, true);
    if (lit && trackImage.isValid() && end > track.getX())
    {
        // Keeps the picture's proportions: 400 x 40 on a track 200 wide is drawn 20 high. The
        // validity test above also guards this division by the image width.
        const float drawnHeight = (float) trackImage.getHeight() * track.getWidth() / (float) trackImage.getWidth();
        const float top = track.getCentreY() - drawnHeight / 2;
        const juce::Graphics::ScopedSaveState state (g);
        // Clipping instead of narrowing the target reveals more of an unchanged picture as the
        // value rises; a narrower area would squash it.
        g.reduceClipRegion (juce::roundToInt (track.getX()), juce::roundToInt (top), juce::roundToInt (end - track.getX()),
                            juce::roundToInt (drawnHeight));
        drawStretched (g, trackImage, { track.getX(), top, track.getWidth(), drawnHeight });
    }

    if (capImage.isValid())
    {
        const float capWidth = design::sliderCapWidth * s;
        const float capHeight = capWidth * (float) capImage.getHeight() / (float) capImage.getWidth();
        // Centred on the value, so at both ends of the range half the cap extends past the track.
        // It is drawn after the fill to cover its cut edge, and also when the track is unlit.
        drawStretched (g, capImage, { end - capWidth / 2, track.getCentreY() - capHeight / 2, capWidth, capHeight });
    }
}
} // namespace zarvek
