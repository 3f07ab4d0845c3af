/*
 * Tests MetalTint, which recolours the grey metal of a picture in a chosen finish and leaves other
 * colours alone. The tests set a finish, pass small pictures through apply and compare pixels with
 * values worked out by hand. apply returns a reference: to the source itself for finish 0 or a
 * null picture, otherwise to a tinted picture that the object keeps and hands out again for the
 * same source. Several tests therefore compare addresses and pixel storage as well as colours. The
 * rest cover transparency, pixel formats and the range of finish numbers.
 */
#include "support/editor/JuceEnvironment.h"
#include "ui/painting/MetalTint.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::MetalTint;

// All four pixels get the same colour, so a test may sample whichever one it likes.
juce::Image filled (juce::Colour colour, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, 2, 2, false);
    image.clear (image.getBounds(), colour);
    return image;
}

struct Rgb
{
    int r, g, b;
};

Rgb pixelOf (const juce::Image& image)
{
    const auto c = image.getPixelAt (0, 0);
    return { c.getRed(), c.getGreen(), c.getBlue() };
}

// A grey byte and a finish number, with the colour that a pixel should have after tinting.
struct TintCase
{
    const char* what;
    juce::uint8 grey;
    int colourSet;
    Rgb expected;
};

class MetalTintOfAGrey : public testing::TestWithParam<TintCase> {};

// Worked by hand from the tint rule: lum = grey / 255, chroma 0,
// weight w = clamp01 ((lum - 0.025) / 0.075) x clamp01 ((0.65 - lum) / 0.15),
// shadow = 1 - lum / 0.65, c' = c + w ((c + shadow L) G - c), rounded to bytes.
TEST_P (MetalTintOfAGrey, FollowsTheFinishRow)
{
    // For grey 153, lum is 0.6: the first factor is clamped to 1, the second is (0.65 - 0.6) /
    // 0.15 = 1/3, so the pixel goes only a third of the way to its finish. This fades the tint out
    // towards bright parts.
    const auto& c = GetParam();
    MetalTint tint;
    tint.setColourSet (c.colourSet);
    // The picture passed in is a temporary, which is fine here because the pixel is read before
    // the expression ends.
    const auto result = pixelOf (tint.apply (filled (juce::Colour::greyLevel (c.grey / 255.0f))));

    // One step either way is allowed for rounding.
    EXPECT_NEAR (result.r, c.expected.r, 1) << c.what;
    EXPECT_NEAR (result.g, c.expected.g, 1) << c.what;
    EXPECT_NEAR (result.b, c.expected.b, 1) << c.what;
}

// Grey 77 (lum 0.302): full weight, shadow 0.5354. Grey 153 (lum 0.6): weight 1/3, shadow 0.0769.
INSTANTIATE_TEST_SUITE_P (Finishes, MetalTintOfAGrey,
                          testing::Values (TintCase { "metal, Copper", 77, 1, { 102, 70, 54 } },
                                           TintCase { "metal, Bronze", 77, 2, { 85, 77, 54 } },
                                           TintCase { "metal, Champagne", 77, 3, { 112, 105, 89 } },
                                           TintCase { "metal, Silver", 77, 4, { 88, 100, 111 } },
                                           TintCase { "light metal, Copper", 153, 1, { 167, 147, 137 } },
                                           TintCase { "light metal, Bronze", 153, 2, { 158, 153, 138 } },
                                           TintCase { "light metal, Champagne", 153, 3, { 160, 157, 148 } },
                                           TintCase { "light metal, Silver", 153, 4, { 150, 156, 162 } }));

struct KeptCase
{
    const char* what;
    juce::Colour colour;
};

class MetalTintKeeps : public testing::TestWithParam<KeptCase> {};

TEST_P (MetalTintKeeps, ItsColourUnderEveryFinish)
{
    const auto source = filled (GetParam().colour);
    // Starts at 1, because finish 0 returns the source and would prove nothing about the tint
    // rule.
    for (int set = 1; set < MetalTint::colourSetCount; ++set)
    {
        MetalTint tint;
        tint.setColourSet (set);
        EXPECT_EQ (tint.apply (source).getPixelAt (1, 1), GetParam().colour) << GetParam().what << ", set " << set;
    }
}

// Black has lum 0 and fails the lower bound of 0.025; white and ivory lie above 0.65, so their
// weight is 0. Red averages only 0.333, well inside the metal range, so it is its chroma that must
// keep it out.
INSTANTIATE_TEST_SUITE_P (NotMetal, MetalTintKeeps,
                          testing::Values (KeptCase { "a bright ivory legend (mean 0.885)", juce::Colour (0xffe8e4d9) },
                                           KeptCase { "black", juce::Colours::black },
                                           KeptCase { "white", juce::Colours::white },
                                           KeptCase { "saturated red", juce::Colour (0xffff0000) },
                                           KeptCase { "an amber lamp (chroma 0.49)", juce::Colour (0xffeeb770) }));

TEST (MetalTint, OriginalHandsBackTheSourceItself)
{
    MetalTint tint;
    const auto source = filled (juce::Colour::greyLevel (0.3f));
    // A new object has finish 0. Comparing addresses shows that no copy is made, so the result
    // lives only as long as the source.
    EXPECT_EQ (&tint.apply (source), &source);
}

TEST (MetalTint, ANullPictureComesBackUnderEveryFinish)
{
    const juce::Image none;
    for (int set = 0; set < MetalTint::colourSetCount; ++set)
    {
        MetalTint tint;
        tint.setColourSet (set);
        // A null picture has no pixels to work on, so it must be handed back before any tinting
        // starts, whatever the finish.
        EXPECT_EQ (&tint.apply (none), &none);
    }
}

TEST (MetalTint, TintsEachPictureOncePerFinishAndAgainAfterAChange)
{
    MetalTint tint;
    tint.setColourSet (1);
    const auto source = filled (juce::Colour::greyLevel (77 / 255.0f));

    const auto& first = tint.apply (source);
    const auto& second = tint.apply (source);
    // The second call must find the stored result: the same object with the same pixel storage,
    // which is not that of the source.
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    EXPECT_NE (first.getPixelData(), source.getPixelData());

    // The same source now has to come out in Silver, so a result stored under Copper must not be
    // reused after the change.
    tint.setColourSet (4);
    const auto silver = pixelOf (tint.apply (source));
    EXPECT_NEAR (silver.r, 88, 1);
    EXPECT_NEAR (silver.b, 111, 1);
}

TEST (MetalTint, EarlierTintedPicturesStayValidWhileMoreAreTinted)
{
    MetalTint tint;
    tint.setColourSet (1);
    std::vector<juce::Image> sources;
    // Forty pictures of the same colour but with separate pixel storage, so none can be answered
    // with another's result.
    for (int i = 0; i < 40; ++i)
        sources.push_back (filled (juce::Colour::greyLevel (77 / 255.0f)));

    // This reference is kept while 39 more pictures are tinted. Storage that moves its elements as
    // it grows would leave it dangling.
    const auto& firstTinted = tint.apply (sources[0]);
    for (std::size_t i = 1; i < sources.size(); ++i)
        tint.apply (sources[i]);

    ASSERT_TRUE (firstTinted.isValid());
    EXPECT_NEAR (pixelOf (firstTinted).r, 102, 1);
}

TEST (MetalTint, TransparentPixelsStayAndHalfTransparentOnesKeepTheirAlpha)
{
    // Created cleared, so the pixel at x = 0 stays fully transparent; only the one at x = 1 is
    // written.
    juce::Image source (juce::Image::ARGB, 2, 1, true);
    {
        // The inner scope ends the write access before the picture is tinted.
        const juce::Image::BitmapData pixels (source, juce::Image::BitmapData::writeOnly);
        // Stored premultiplied: 38 at alpha 128 reads back as 38 x 255 / 128 = 75.
        pixels.setPixelColour (1, 0, juce::Colour ((juce::uint8) 77, 77, 77, (juce::uint8) 128));
    }

    MetalTint tint;
    tint.setColourSet (1);
    const auto& tinted = tint.apply (source);
    const juce::Image::BitmapData pixels (tinted, juce::Image::BitmapData::readOnly);

    // Looks at the stored bytes directly, because reading a juce::Colour would undo the
    // premultiplying and hide what was really written.
    const auto* transparent = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (0, 0));
    EXPECT_EQ (transparent->getNativeARGB(), 0u);

    // Grey 75 under Copper: red 0.389, green 0.268, blue 0.207 -> 99, 68, 53,
    // stored as (c x 128 + 127) / 256 = 49, 34, 26.
    const auto* half = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (1, 0));
    EXPECT_EQ (half->getAlpha(), 128);
    EXPECT_NEAR (half->getRed(), 49, 1);
    EXPECT_NEAR (half->getGreen(), 34, 1);
    EXPECT_NEAR (half->getBlue(), 26, 1);
}

TEST (MetalTint, RgbAndSingleChannelPicturesKeepTheirFormat)
{
    MetalTint tint;
    tint.setColourSet (1);

    // The argument is a temporary and apply may return its argument, so the result is copied here.
    // Copying a juce::Image shares the pixels and is cheap.
    const auto rgb = tint.apply (filled (juce::Colour::greyLevel (77 / 255.0f), juce::Image::RGB));
    EXPECT_EQ (rgb.getFormat(), juce::Image::RGB);
    EXPECT_NEAR (pixelOf (rgb).r, 102, 1);

    juce::Image mask (juce::Image::SingleChannel, 2, 2, true);
    // A single-channel picture holds alpha only, so there is no colour to tint and the 90 must
    // come through unchanged.
    mask.setPixelAt (0, 0, juce::Colours::white.withAlpha ((juce::uint8) 90));
    const auto tintedMask = tint.apply (mask);
    EXPECT_EQ (tintedMask.getFormat(), juce::Image::SingleChannel);
    EXPECT_EQ (tintedMask.getPixelAt (0, 0).getAlpha(), 90);
}

TEST (MetalTint, ColourSetsAreClampedToTheFiveFinishes)
{
    MetalTint tint;
    // Finishes run from 0 to 4. A number beyond either end takes the nearest one, so 7 gives 4 and
    // -1 gives 0.
    tint.setColourSet (7);
    EXPECT_EQ (tint.getColourSet(), 4);
    tint.setColourSet (-1);
    EXPECT_EQ (tint.getColourSet(), 0);
}
} // namespace
