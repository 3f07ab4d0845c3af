#include "EmbeddedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zarvek::test
{
namespace
{
struct Knob
{
    PictureSet set;
    std::string stem;
};

const Knob knobs[] = { { PictureSet::kit, "mainKnob" },
                       { PictureSet::pre, "outputKnob" },
                       { PictureSet::pre, "headroomKnob" },
                       { PictureSet::pre, "textureKnob" } };

struct Centroid
{
    double x = 0, y = 0, weight = 0;
};

// Centre of mass of the pixels whose alpha passes `weightOf`.
template <typename WeightOf>
Centroid centroidOf (const juce::Image& image, WeightOf weightOf)
{
    Centroid c;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double w = weightOf (image.getPixelAt (x, y).getAlpha());
            c.x += w * (x + 0.5);
            c.y += w * (y + 0.5);
            c.weight += w;
        }
    if (c.weight > 0)
    {
        c.x /= c.weight;
        c.y /= c.weight;
    }
    return c;
}

TEST (KnobPictures, PointersPointToTwelveOClockOnTheVerticalThroughTheCentre)
{
    for (const auto& knob : knobs)
    {
        SCOPED_TRACE (knob.stem);
        const auto pointer = decodeEmbeddedPicture (knob.set, knob.stem + "Pointer.png");
        ASSERT_TRUE (pointer.isValid());
        const auto c = centroidOf (pointer, [] (juce::uint8 a) { return a / 255.0; });
        ASSERT_GT (c.weight, 0.0) << "an empty pointer";
        // The editors rotate the pointer about the picture centre: any sideways
        // offset would swing the pointer off its scale as it turns.
        EXPECT_NEAR (c.x, pointer.getWidth() / 2.0, 0.5);
        EXPECT_LT (c.y, pointer.getHeight() * 0.4);
        EXPECT_EQ (pointer.getPixelAt (0, pointer.getHeight() - 1).getAlpha(), 0);
    }
}

TEST (KnobPictures, BodiesAreCentredDiscsWithTransparentCorners)
{
    for (const auto& knob : knobs)
    {
        SCOPED_TRACE (knob.stem);
        const auto body = decodeEmbeddedPicture (knob.set, knob.stem + "Fixed.png");
        ASSERT_TRUE (body.isValid());
        const int side = body.getWidth();
        // The solid body, without its shadow, must sit on the centre the pointer turns about.
        const auto c = centroidOf (body, [] (juce::uint8 a) { return a == 255 ? 1.0 : 0.0; });
        EXPECT_NEAR (c.x, side / 2.0, 0.5);
        EXPECT_NEAR (c.y, side / 2.0, 0.5);
        for (const auto& [x, y] : { std::pair { 0, 0 }, { side - 1, 0 }, { 0, side - 1 }, { side - 1, side - 1 } })
            EXPECT_EQ (body.getPixelAt (x, y).getAlpha(), 0) << "corner " << x << ", " << y;
        EXPECT_EQ (body.getPixelAt (side / 2, side / 2).getAlpha(), 255);
    }
}

// The PRE's knob ring key: alpha fades out with the green excess over red and blue.
int keyedAlpha (juce::Colour pixel)
{
    const double m = std::max (pixel.getRed(), pixel.getBlue());
    const double t = std::clamp ((pixel.getGreen() - m - 18.0) / 150.0, 0.0, 1.0);
    return static_cast<int> (std::lround (255.0 * (1.0 - t * t * (3.0 - 2.0 * t))));
}

TEST (KnobRing, KeysToTransparentOnItsGroundAndOpaqueOnItsBody)
{
    const auto ring = decodeEmbeddedPicture (PictureSet::pre, "DadereRur-KnobRing-Design4-Chroma-v1.png");
    ASSERT_TRUE (ring.isValid());
    ASSERT_FALSE (ring.hasAlphaChannel()) << "the key is the editor's: the picture itself is opaque";
    const int side = ring.getWidth();
    const int centre = side / 2;

    // The corners outside the ring and the hole inside it are the key's ground.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { side - 1, 0 }, { 0, side - 1 }, { side - 1, side - 1 }, { centre, centre } })
    {
        EXPECT_EQ (ring.getPixelAt (x, y), juce::Colour (0, 255, 0)) << x << ", " << y;
        EXPECT_EQ (keyedAlpha (ring.getPixelAt (x, y)), 0);
    }
    // The ring's body, all round its outer band.
    const double radius = side * 0.47;
    for (int i = 0; i < 16; ++i)
    {
        const double angle = i * juce::MathConstants<double>::twoPi / 16.0;
        const int x = static_cast<int> (centre + radius * std::sin (angle));
        const int y = static_cast<int> (centre - radius * std::cos (angle));
        EXPECT_EQ (keyedAlpha (ring.getPixelAt (x, y)), 255) << "at " << x << ", " << y;
    }
}
} // namespace
} // namespace zarvek::test
