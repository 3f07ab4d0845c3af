/*
 * Paints components and painter functions into off-screen images and judges the resulting pixels
 * by exact colour, by colour within a tolerance, by the extent of everything drawn, or against a
 * stored snapshot. The usual path is a lambda handed to paintedImage with a size and a background,
 * then pixel reads or inkBounds on the image that comes back. Black backgrounds keep the
 * arithmetic simple, since a translucent colour over black is just that colour scaled by its
 * alpha. The tests share only constants and helpers, so they can run in any order.
 */
#include "support/editor/JuceEnvironment.h"
#include "support/editor/Snapshots.h"
#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraOptions.h"
#include "ui/options/KeldraServiceButton.h"
#include "ui/painting/PanelCaptions.h"
#include "ui/painting/Painters.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::test::matchesSnapshot;
using zarvek::test::paintedImage;

const juce::Colour black (0xff000000);
const juce::Colour plateGrey (0xff4a4c4e);

// Checks the three colour channels apart, each within the tolerance, which absorbs the rounding of
// stacked translucent layers. Alpha is not compared.
void expectNear (juce::Colour actual, int r, int g, int b, int tolerance = 3)
{
    EXPECT_NEAR (actual.getRed(), r, tolerance);
    EXPECT_NEAR (actual.getGreen(), g, tolerance);
    EXPECT_NEAR (actual.getBlue(), b, tolerance);
}

/** The area holding every pixel that differs from the background. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background)
{
    // Starts empty and grows to cover each differing pixel. The comparison is exact, so a faint
    // smoothed edge counts as ink. Differing pixels at (2, 3) and (5, 4) give (2, 3, 4, 2); an
    // image equal to the background throughout gives an empty rectangle, which callers read as
    // nothing drawn.
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

TEST (MetalPlate, DrawsNothingWithLampAndFrameOff)
{
    const auto image = paintedImage (99, 51, black, [] (juce::Graphics& g)
                                     { zarvek::paintMetalPlate (g, { 0, 0, 99, 51 }, false, false, {}); });
    EXPECT_TRUE (inkBounds (image, black).isEmpty());
}

// The green channel, traced: the glow leaves 0.2 x 222 = 44, then the lamp gives 0.961 x 233 +
// 0.039 x 44 = 226.
TEST (MetalPlate, TheLitLampIsCyanLightenedTowardsWhiteOverItsGlow)
{
    const auto image = paintedImage (99, 51, black, [] (juce::Graphics& g)
                                     { zarvek::paintMetalPlate (g, { 0, 0, 99, 51 }, true, false, {}); });
    // The window spans x 19.8..25.5, y 22.6..28.4. Its middle: lamp (135, 233, 229) at
    // alpha 0xf5 over the glow, cyan (74, 222, 216) at 0x33 over black.
    expectNear (image.getPixelAt (22, 25), 130, 226, 222);
    // Beside the window only the glow (2.4 px wide) shows: cyan at 0x33.
    expectNear (image.getPixelAt (18, 25), 15, 44, 43, 4);
    EXPECT_EQ (image.getPixelAt (50, 25), black);
}

// With no width or height the window vanishes, but the glow's 2.4 px reach is fixed and does not
// scale with the plate. It therefore spans 7.6 to 12.4 on both axes, which takes in pixel (9, 9)
// and leaves (2, 2) untouched.
TEST (MetalPlate, AZeroSizePlateStillHasItsGlow)
{
    const auto image = paintedImage (20, 20, black, [] (juce::Graphics& g)
                                     { zarvek::paintMetalPlate (g, { 10, 10, 0, 0 }, true, false, {}); });
    // The glow is 4.8 x 4.8 around the point.
    expectNear (image.getPixelAt (9, 9), 15, 44, 43, 4);
    EXPECT_EQ (image.getPixelAt (2, 2), black);
}

TEST (MetalPlate, TheHoverFrameRunsFourPixelsInside)
{
    const auto image = paintedImage (99, 51, black, [] (juce::Graphics& g)
                                     { zarvek::paintMetalPlate (g, { 0, 0, 99, 51 }, false, true, {}); });
    // Columns 4 and 94 mirror each other: the plate's last column is 98, and 98 - 4 = 94. Only
    // some green is required, because the frame's exact strength is left to the snapshot.
    EXPECT_GT (image.getPixelAt (4, 25).getGreen(), 10);
    EXPECT_GT (image.getPixelAt (94, 25).getGreen(), 10);
    EXPECT_EQ (image.getPixelAt (50, 25), black);
    EXPECT_EQ (image.getPixelAt (1, 25), black);
}

TEST (MetalPlate, LitAndHoveredMatchesItsSnapshot)
{
    const auto image = paintedImage (198, 102, plateGrey, [] (juce::Graphics& g)
                                     {
                                         // Twice the 99 x 51 plate of the other tests, with the
                                         // lamp shifted by the offset computed for this size
                                         // instead of the zero offset used there. The grey
                                         // background lets the snapshot show how the translucent
                                         // layers blend over something other than black.
                                         const juce::Rectangle<float> plate (0, 0, 198, 102);
                                         zarvek::paintMetalPlate (g, plate, true, true, zarvek::plateLampOffset (plate));
                                     });
    EXPECT_TRUE (matchesSnapshot (image, "metal_plate_lit_hovered"));
}

TEST (ServiceButton, KeepsThePlateShapeCentredInAWideButton)
{
    // The plate keeps its 99:51 shape and the spare room is halved: (198 - 99) / 2 = 49.5 at the
    // sides here, (102 - 51) / 2 = 25.5 above and below in the next case.
    EXPECT_EQ (zarvek::KeldraServiceButton::plateArea (198, 51), juce::Rectangle<float> (49.5f, 0, 99, 51));
    EXPECT_EQ (zarvek::KeldraServiceButton::plateArea (99, 102), juce::Rectangle<float> (0, 25.5f, 99, 51));
}

TEST (ServiceButton, LightsItsLampWhenOnOrHeldEvenWithoutAPlatePicture)
{
    zarvek::KeldraServiceButton button;
    button.setSize (198, 51);
    // Paints the button afresh on each call, so the result follows the toggle state at that moment
    // as well as the held flag passed in.
    const auto lamp = [&button] (bool down)
    {
        const auto image = paintedImage (198, 51, black, [&] (juce::Graphics& g) { button.paintButton (g, false, down); });
        return image.getPixelAt (49 + 24, 25); // the lamp window of the centred plate
    };

    // The order matters: both held cases must run while the toggle is still off, because the state
    // set below stays on for the rest of the test.
    EXPECT_LT (lamp (false).getGreen(), 60);
    EXPECT_GT (lamp (true).getGreen(), 200);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (lamp (false).getGreen(), 200);

    // Painted hovered and still toggled on, so lamp and frame are both wanted. Column 20 lies well
    // left of the plate, which starts at 49.5.
    const auto margins = paintedImage (198, 51, black, [&] (juce::Graphics& g) { button.paintButton (g, true, false); });
    EXPECT_EQ (margins.getPixelAt (20, 25), black) << "the margins beside the plate stay empty";
}

TEST (ComboBoxLooks, MatchTheirSnapshots)
{
    // The looks are called directly, without a window. The box is only an argument, and the zeros
    // are its button rectangle, so the arrows must be placed without it: they are expected about
    // 14 px and 11 px from the right edges.
    zarvek::console::Selector::Look selectorLook;
    zarvek::KeldraOptions::PreferenceLook preferenceLook;
    juce::ComboBox box;

    const auto selector = paintedImage (200, 36, black, [&] (juce::Graphics& g)
                                        { selectorLook.drawComboBox (g, 200, 36, false, 0, 0, 0, 0, box); });
    EXPECT_TRUE (matchesSnapshot (selector, "console_selector_box"));
    // The arrow's middle: amber.
    expectNear (selector.getPixelAt (186, 17), 0xee, 0xb7, 0x70);

    const auto preference = paintedImage (140, 24, black, [&] (juce::Graphics& g)
                                          { preferenceLook.drawComboBox (g, 140, 24, false, 0, 0, 0, 0, box); });
    EXPECT_TRUE (matchesSnapshot (preference, "preference_box"));
    expectNear (preference.getPixelAt (129, 11), 0x4a, 0xde, 0xd8); // cyan arrow
    expectNear (preference.getPixelAt (60, 12), 0x07, 0x13, 0x1d);  // navy well
}

TEST (ImageLabel, ShrinksALongTextButNeverBelowElevenPixels)
{
    juce::Label label;
    label.setText ("CONSOLE LOAD", juce::dontSendNotification);
    // Measures the text by the height of its ink. The label is all capitals, with no descenders,
    // so this height follows the font size.
    const auto capHeight = [&label] (int width)
    {
        label.setSize (width, 40);
        const auto image = paintedImage (width, 40, black, [&] (juce::Graphics& g)
                                         { zarvek::paintImageLabel (g, label, {}, 1.0f, false, juce::Colours::white); });
        return inkBounds (image, black).getHeight();
    };

    const int roomy = capHeight (400);
    const int tight = capHeight (60);
    // 16 px text shrinks towards 11 px at most: capital letters lose about 5/16 of their height.
    EXPECT_LT (tight, roomy);
    // Ink heights are whole pixels, so the ratio is coarse and needs a wide margin. If the roomy
    // text were 12 px high, tight heights from 7 to 10 would pass.
    EXPECT_NEAR ((double) tight / roomy, 11.0 / 16.0, 0.15);
    // Half the width again must change nothing, which shows that the smallest size was already
    // reached at 60 px.
    EXPECT_EQ (capHeight (30), tight) << "no smaller than 11 px";
}

TEST (ImageLabel, StretchesThePlatePictureOverTheLabel)
{
    juce::Label label;
    label.setSize (40, 20);
    // The image is created without being cleared, so the fill on the next line has to set every
    // pixel before it is used. At 4 x 4 it must stretch tenfold across and fivefold down to reach
    // both corners checked below.
    juce::Image plate (juce::Image::ARGB, 4, 4, false);
    plate.clear (plate.getBounds(), juce::Colours::red);

    const auto withPlate = paintedImage (40, 20, black, [&] (juce::Graphics& g)
                                         { zarvek::paintImageLabel (g, label, plate, 1.0f, false, juce::Colours::white); });
    EXPECT_EQ (withPlate.getPixelAt (2, 2), juce::Colours::red);
    EXPECT_EQ (withPlate.getPixelAt (37, 17), juce::Colours::red);

    const auto without = paintedImage (40, 20, black, [&] (juce::Graphics& g)
                                       { zarvek::paintImageLabel (g, label, {}, 1.0f, false, juce::Colours::white); });
    EXPECT_TRUE (inkBounds (without, black).isEmpty()) << "no picture and no text: nothing";
}

TEST (Header, PaintsInsideTheTitleBlockOfTheWindowsRow)
{
    const auto image = paintedImage (1408, 680, black, [] (juce::Graphics& g) { zarvek::paintHeader (g, 1408, "PRE"); });
    const auto ink = inkBounds (image, black);
    // Stops here when nothing was painted, so that the containment check only judges real ink.
    ASSERT_FALSE (ink.isEmpty());
    // Smoothing may reach one pixel past the block's edges.
    EXPECT_TRUE (juce::Rectangle<int> (139, 34, 186, 59).expanded (1).contains (ink)) << ink.toString();
}

TEST (PanelCaptions, PaintEachCaptionInItsOwnRectangle)
{
    const std::vector<zarvek::PanelCaption> captions { { { 52, 159, 149, 24 }, "INPUT", 18.0f },
                                                       { { 400, 173, 256, 23 }, "PREAMP PALETTE", 16.0f },
                                                       { { 645, 415, 55, 24 }, "MIX", 16.0f } };
    const auto image = paintedImage (1056, 510, black, [&captions] (juce::Graphics& g) { zarvek::paintPanelCaptions (g, captions); });
    juce::RectangleList<int> allowed;
    // Rounds each area outwards to whole pixels, so a pixel only partly covered by a caption's
    // area still counts as allowed.
    for (const auto& caption : captions)
        allowed.add (caption.area.getSmallestIntegerContainer());

    // Inked pixels are totalled over the whole image. The conditional below selects the counter
    // itself, and the increment then applies to the one selected.
    int outside = 0, inside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != black)
                (allowed.containsPoint ({ x, y }) ? inside : outside)++;
    EXPECT_EQ (outside, 0);
    EXPECT_GT (inside, 0);
}
} // namespace
