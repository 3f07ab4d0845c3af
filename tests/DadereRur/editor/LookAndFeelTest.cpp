// The PRE look: its prepared pictures, how it recognises controls, and its slider geometry.

#include "plugins/DadereRur/editor/PictureProcessing.h"
#include "plugins/DadereRur/editor/SliderGeometry.h"
#include "plugins/DadereRur/editor/ZarvekLookAndFeel.h"
#include "support/editor/JuceEnvironment.h"
#include "ui/painting/KitFonts.h"

#include <gtest/gtest.h>

namespace
{
using LookAndFeel = zarvek::DadereRurAudioProcessorEditor::ZarvekLookAndFeel;

// One pixel of the artwork and the pixel expected after the green ground is keyed out and the tone
// curve applied.
struct KeyCase
{
    // The source colour, before the tone curve.
    juce::uint8 r, g, b;
    // The expected colour, after the tone curve, and the opacity. The colour is not compared where
    // alpha is 0.
    juce::uint8 red, green, blue, alpha;
};

// Tone curve round (clamp ((c / 255)^0.88 x 270 + 6)): 0 -> 6, 40 -> 59, 50 -> 70, 62 -> 84,
// 100 -> 124, 110 -> 135, 128 -> 153, 255 -> 255.
const KeyCase keyed[] = {
    { 0, 255, 0, 6, 255, 6, 0 },        // pure green: gone
    { 100, 110, 100, 124, 135, 124, 255 }, // grey: green within 18 of red and blue stays opaque
    { 50, 120, 40, 70, 84, 59, 184 },    // spill: t = 52/150 fades to 184, green cut to 50 + 12
    { 255, 255, 255, 255, 255, 255, 255 },
    { 128, 0, 0, 153, 6, 6, 255 },
};

// Green's lead over the stronger of red and blue decides the opacity. For 50, 120, 40 the lead is
// 70, so t = (70 - 18) / 150 = 0.347; smoothstep makes that 0.277, and 255 x (1 - 0.277) rounds to
// 184. Green is held to 62 before the tone curve turns it into 84. For pure green t passes 1 and
// the pixel vanishes.
TEST (PreLookPictures, TheKnobRingLosesItsGreenGround)
{
    for (const auto& c : keyed)
    {
        const auto pixel = zarvek::pre::chromaKeyedPixel (c.r, c.g, c.b);
        EXPECT_EQ (pixel.getAlpha(), c.alpha) << int (c.r) << " " << int (c.g) << " " << int (c.b);
        // The colour of an invisible pixel shows nowhere, so the first row's 6, 255, 6 is not
        // checked.
        if (c.alpha == 0)
            continue;
        EXPECT_EQ (pixel.getRed(), c.red);
        EXPECT_EQ (pixel.getGreen(), c.green);
        EXPECT_EQ (pixel.getBlue(), c.blue);
    }
}

TEST (PreLookPictures, TheKeyedRingIsACopyAndTheCachedPictureStaysOpaque)
{
    // An RGB picture has no alpha channel, so the keyed result needs a picture of another format
    // to hold its transparency.
    juce::Image source (juce::Image::RGB, 2, 1, true);
    source.setPixelAt (0, 0, juce::Colour (0, 255, 0));
    source.setPixelAt (1, 0, juce::Colour (100, 110, 100));
    const auto keyedImage = zarvek::pre::chromaKeyed (source);

    EXPECT_TRUE (keyedImage.hasAlphaChannel());
    EXPECT_EQ (keyedImage.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (keyedImage.getPixelAt (1, 0).getAlpha(), 255);
    // Copies of a juce::Image share their pixels. Keying in place would therefore change the
    // picture for every other holder, so the source must still be green afterwards.
    EXPECT_EQ (source.getPixelAt (0, 0), juce::Colour (0, 255, 0));

    // The same keying on the real artwork, as the look prepares it when constructed.
    const LookAndFeel look;
    ASSERT_TRUE (look.knobRingImage.isValid());
    EXPECT_EQ (look.knobRingImage.getWidth(), 1254);
    EXPECT_EQ (look.knobRingImage.getPixelAt (0, 0).getAlpha(), 0); // the green corner of the artwork
}

TEST (PreLookPictures, TheGrainIsTheSameEveryTimeAndOnlyFaintWhiteOrBlack)
{
    // Two separately built looks must agree pixel for pixel, so the grain may not depend on a
    // random seed that differs between instances.
    const LookAndFeel first, second;
    ASSERT_EQ (first.grainImage.getWidth(), 128);
    ASSERT_EQ (first.grainImage.getHeight(), 128);
    int white = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const auto a = first.grainImage.getPixelAt (x, y), b = second.grainImage.getPixelAt (x, y);
            ASSERT_EQ (a, b);
            // Alpha 8 to 20 of 255 is roughly 3 to 8 % opacity.
            ASSERT_GE (a.getAlpha(), 8);
            ASSERT_LE (a.getAlpha(), 20);
            // Counts a grain as white by its red channel alone; the rest count as black.
            white += a.getRed() > 128 ? 1 : 0;
        }
    // Of 16384 pixels, between 5462 and 10921 must be white. The wide band checks the balance
    // without fixing the exact pattern.
    EXPECT_GT (white, 128 * 128 / 3); // about half of each
    EXPECT_LT (white, 128 * 128 * 2 / 3);
}

TEST (PreLookPictures, EveryPictureDecodesAtItsSize)
{
    const LookAndFeel look;
    for (const auto& image : look.knobFixedImages)
        EXPECT_TRUE (image.isValid());
    EXPECT_EQ (look.valuePlateImage.getBounds(), juce::Rectangle<int> (0, 0, 289, 79));
    EXPECT_EQ (look.lowCutCapImage.getBounds(), juce::Rectangle<int> (0, 0, 216, 246));
    EXPECT_EQ (look.mixTrackImage.getBounds(), juce::Rectangle<int> (0, 0, 732, 32));
    for (const auto& pair : look.slopeImages)
        for (const auto& image : pair)
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 101, 97));
    // One index walks both arrays, so each preamp needs its unlit and its lit picture at the same
    // position and in the same size; otherwise a badge would shift when it lights.
    for (std::size_t i = 0; i < look.preampOnImages.size(); ++i)
    {
        EXPECT_EQ (look.preampOffImages[i].getBounds(), juce::Rectangle<int> (0, 0, 246, 205)) << i;
        EXPECT_EQ (look.preampOnImages[i].getBounds(), juce::Rectangle<int> (0, 0, 246, 205)) << i;
    }
}

TEST (PreLook, AButtonIsKnownByItsNameOrElseByItsText)
{
    juce::ToggleButton unnamed ("SLOPE");
    EXPECT_EQ (LookAndFeel::keyOf (unnamed), "SLOPE");
    // setName replaces the component name but leaves the button text at "SLOPE", so this shows
    // that the name wins when the two differ.
    juce::ToggleButton badge ("SLOPE");
    badge.setName ("CIRCUIT");
    EXPECT_EQ (LookAndFeel::keyOf (badge), "CIRCUIT");
}

TEST (PreLook, TheWindowsFontNamesGetTheBundledFaces)
{
    LookAndFeel look;
    // These are pointer comparisons: the look must hand out the very typeface object the kit
    // shares, not an equal one loaded again.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("Segoe UI", 14.0f, juce::Font::bold)), zarvek::kitTypeface ("Segoe UI", true));
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("Consolas", 14.0f, juce::Font::plain)), zarvek::kitTypeface ("Consolas", false));
}

TEST (PreLook, TextButtonFontsGrowWithTheButtonBetween15AndAHalfAnd19)
{
    LookAndFeel look;
    juce::TextButton button;
    // The middle case fits 0.52 x 30 = 15.6. The same share would give 10.4 at height 20 and 26 at
    // height 50, so those two cases show the lower and upper limits.
    for (const auto& [height, font] : { std::pair { 20, 15.5f }, std::pair { 30, 15.6f }, std::pair { 50, 19.0f } })
        EXPECT_NEAR (look.getTextButtonFont (button, height).getHeight(), font, 1.0e-4f) << height;
}

// The size of a secondary knob's component and the two areas its layout must give.
struct LayoutCase
{
    int width, height;
    // Both areas are relative to the slider component. The knob's is a square as wide as the
    // component and may reach below its bottom edge, as 11 + 178 does at height 100.
    juce::Rectangle<int> slider, textBox;
};

// HEADROOM: value text max (round (0.117 H), 22) high and min (round (0.5644172 W), W) wide, at the bottom.
const LayoutCase optionKnobLayouts[] = {
    { 178, 100, { 0, 11, 178, 178 }, { 39, 78, 100, 22 } },  // round (11.7) is below 22
    { 178, 300, { 0, 34, 178, 178 }, { 39, 265, 100, 35 } }, // round (35.1)
    { 20, 244, { 0, 28, 20, 20 }, { 4, 215, 11, 29 } },
};

// The value plate is centred and rests on the bottom edge. At 178 x 300 it is round (100.5) = 100
// wide and 35 high, so x = (178 - 100) / 2 = 39 and y = 300 - 35 = 265. At width 20 the spare 9
// pixels halve to 4 in whole numbers.
TEST (PreLookGeometry, SecondaryKnobsPutTheirValueUnderTheKnobSquare)
{
    for (const auto& c : optionKnobLayouts)
    {
        juce::Slider knob;
        knob.setName ("HEADROOM");
        knob.setSize (c.width, c.height);
        const auto layout = zarvek::pre::preSliderLayout (knob);
        ASSERT_TRUE (layout.has_value());
        EXPECT_EQ (layout->sliderBounds, c.slider) << c.height;
        EXPECT_EQ (layout->textBoxBounds, c.textBox) << c.height;
    }
    // The name selects this layout; a slider of another name gets none.
    juce::Slider other;
    other.setName ("DRIVE");
    EXPECT_FALSE (zarvek::pre::preSliderLayout (other).has_value());
}

TEST (PreLookGeometry, ASliderWithoutAParentScalesByTheWidthItWasDesignedAt)
{
    // "MIX" is measured against a width of 345, the other names here against 185: 690 / 345 and
    // 370 / 185 both give 2.
    const std::tuple<const char*, int, float> cases[] = {
        { "MIX", 345, 1.0f }, { "LOW CUT FREQUENCY", 185, 1.0f }, { "MIX", 690, 2.0f }, { "ANY", 370, 2.0f } };
    for (const auto& [name, width, scale] : cases)
    {
        juce::Slider s;
        s.setName (name);
        // The height is the same in every case, so only the width can explain the different
        // scales.
        s.setSize (width, 70);
        EXPECT_FLOAT_EQ (zarvek::pre::linearSliderScale (s), scale) << name << " " << width;
    }
}

TEST (PreLookGeometry, ThePictureKnobTurnsAboutItsDesignCentreWhereverTheSliderIs)
{
    juce::Component editor;
    // 1408 x 680 is 4/3 of the 1056 x 510 design space, so the expected centre x of 168.667 is
    // 126.5 x 4/3.
    editor.setSize (1408, 680);
    for (const auto& position : { juce::Point<int> (61, 249), juce::Point<int> (0, 0), juce::Point<int> (300, 20) })
    {
        juce::Slider input;
        input.setName ("INPUT");
        editor.addAndMakeVisible (input);
        input.setBounds (position.x, position.y, 215, 283);
        // The centre comes back relative to the slider. Adding the slider's position turns it into
        // editor coordinates, where it must be the same for all three positions; otherwise the
        // knob would drift off the artwork behind it.
        const auto centre = zarvek::pre::knobCentreInSlider (input, zarvek::pre::pictureKnobIndex ("INPUT")) + position.toFloat();
        EXPECT_NEAR (centre.x, 168.667f, 1.0e-3f);
        EXPECT_NEAR (centre.y, 356.665f, 1.0e-3f);
    }
}

/** Paints a slider of the look into a transparent picture of its size. */
juce::Image paintedSlider (juce::Slider& slider)
{
    // The picture starts cleared, so any alpha above 0 in it was painted by the slider.
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    slider.paintEntireComponent (g, false);
    return image;
}

// The cap's centre travels along the track with the value: at 50 it is at 172.5 and covers about
// 148 to 197. The probed columns keep clear of the cap, so they see the track fill alone.
TEST (PreLookDrawing, ALinearSliderRevealsItsTrackOnlyLeftOfTheValue)
{
    LookAndFeel look;
    juce::Component editor;
    editor.setSize (1056, 510);
    juce::Slider mix (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    mix.setName ("MIX");
    mix.setRange (0.0, 100.0);
    mix.setLookAndFeel (&look);
    editor.addAndMakeVisible (mix);
    mix.setBounds (633, 411, 345, 70);

    // Track from x 70.3 to 274.7 in the slider, centred on y 28.5; the cap is 48.3 wide.
    const auto trackShows = [&] (double value, int x)
    {
        mix.setValue (value, juce::dontSendNotification);
        return paintedSlider (mix).getPixelAt (x, 29).getAlpha() > 0;
    };
    EXPECT_FALSE (trackShows (0.0, 150));
    EXPECT_FALSE (trackShows (0.0, 260));
    EXPECT_TRUE (trackShows (100.0, 150));
    EXPECT_TRUE (trackShows (50.0, 120));  // fill left of the cap
    EXPECT_FALSE (trackShows (50.0, 230)); // nothing right of it
    // A component does not own its look, so the link is cut before both are destroyed.
    mix.setLookAndFeel (nullptr);
}

TEST (PreLookDrawing, ATrackMarkedUnlitShowsNoFillButKeepsItsCap)
{
    LookAndFeel look;
    juce::Component editor;
    editor.setSize (1056, 510);
    juce::Slider lowCut (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    lowCut.setName ("LOW CUT FREQUENCY");
    lowCut.setRange (20.0, 400.0);
    // The top of the range parks the cap at the right end, leaving column 60 to the fill alone and
    // column 157 to the cap.
    lowCut.setValue (400.0);
    lowCut.setLookAndFeel (&look);
    editor.addAndMakeVisible (lowCut);
    lowCut.setBounds (136, 411, 185, 70);

    // Track from x 20.6 to 157.5 in the slider, centred on y 28.5; the cap sits on its right end.
    const auto shows = [&] (int x) { return paintedSlider (lowCut).getPixelAt (x, 29).getAlpha() > 0; };
    // Without the property the track counts as lit, so only an explicit false hides the fill.
    EXPECT_TRUE (shows (60));
    lowCut.getProperties().set (LookAndFeel::trackLitProperty, false);
    EXPECT_FALSE (shows (60));
    EXPECT_TRUE (shows (157));
    lowCut.setLookAndFeel (nullptr);
}

TEST (PreLookDrawing, APressedBadgeSitsOnePixelLower)
{
    const LookAndFeel look;
    // The margin around the badge leaves room for the pressed one to move down without being cut
    // off.
    const juce::Rectangle<float> bounds (2, 2, 74, 60);
    const auto badge = [&] (bool pressed)
    {
        juce::Image image (juce::Image::ARGB, 78, 66, true);
        juce::Graphics g (image);
        look.drawPreampSelectorButton (g, "GR", bounds, false, false, pressed);
        return image;
    };
    const auto up = badge (false), down = badge (true);
    // Comparing each row with the next row of the pressed picture demands a pure shift: pressing
    // may change no colour or shape. Stopping at 64 keeps y + 1 inside the 66 rows.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 78; ++x)
            ASSERT_EQ (up.getPixelAt (x, y), down.getPixelAt (x, y + 1)) << x << " " << y;
}

TEST (PreLookDrawing, ALabelOutsideASliderIsDrawnAsTheFrameworkDrawsIt)
{
    LookAndFeel look;
    juce::LookAndFeel_V4 framework;
    juce::Label label ("caption", "CONNECT IN BUS");
    label.setSize (160, 24);
    const auto drawn = [&] (juce::LookAndFeel& lf)
    {
        juce::Image image (juce::Image::ARGB, 160, 24, true);
        juce::Graphics g (image);
        // The label looks up its colours through its own look, so it has to carry the one being
        // drawn with; otherwise both pictures would use the same colours and hide a difference.
        label.setLookAndFeel (&lf);
        lf.drawLabel (g, label);
        // Detached before returning, so that the shared label enters the next drawing in the same
        // state.
        label.setLookAndFeel (nullptr);
        return image;
    };
    const auto ours = drawn (look), theirs = drawn (framework);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ (ours.getPixelAt (x, y), theirs.getPixelAt (x, y));
}
} // namespace
