/*
 * Prepares pictures for the PRE's look: it keys green out of artwork, makes a repeatable noise
 * grain and decodes embedded images. chromaKeyed runs chromaKeyedPixel over a whole picture, and
 * the tone table behind it is computed once, on first use.
 */
#include "PictureProcessing.h"

#include <array>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    // The key: green must exceed the larger of red and blue by this much before
    // the pixel starts to fade, and is gone after another fadeRange.
    constexpr float greenThreshold = 18.0f;
    constexpr float fadeRange = 150.0f;
    constexpr int spillAllowance = 12;

    // Tone lift of the keyed ring: c' = (c / 255)^gamma x gain + lift.
    constexpr double toneGamma = 0.88;
    constexpr double toneGain = 270.0;
    constexpr double toneLift = 6.0;

    constexpr int grainSide = 128;
    constexpr juce::int64 grainSeed = 5320819;
    constexpr int grainLowestAlpha = 8;
    constexpr int grainAlphaChoices = 13; // alphas 8 to 20

    const std::array<juce::uint8, 256>& toneCurve()
    {
        static const auto table = []
        {
            std::array<juce::uint8, 256> t {};
            // The limit comes before the cast because the top of the curve passes a byte: 255
            // gives 276 and is held at 255. Black becomes 6 and 128 becomes 153.
            for (int c = 0; c < 256; ++c)
                t[(std::size_t) c] = (juce::uint8) std::lround (
                    juce::jlimit (0.0, 255.0, std::pow (c / 255.0, toneGamma) * toneGain + toneLift));
            return t;
        }();
        return table;
    }
} // namespace

// For red 50, green 143, blue 40 the excess is 93, t = (93 - 18) / 150 = 0.5 and alpha is 128.
// Green is cut to 50 + 12 = 62 before the tone curve; a green already below that limit stays as it
// is.
juce::Colour chromaKeyedPixel (juce::uint8 red, juce::uint8 green, juce::uint8 blue)
{
    const int m = std::max (red, blue);
    const float t = juce::jlimit (0.0f, 1.0f, ((float) green - (float) m - greenThreshold) / fadeRange);
    const auto alpha = (juce::uint8) std::lround (255.0f * (1.0f - t * t * (3.0f - 2.0f * t)));
    const int despilled = juce::jlimit (0, 255, std::min (m + spillAllowance, (int) green));

    const auto& curve = toneCurve();
    return juce::Colour (curve[red], curve[(std::size_t) despilled], curve[blue], alpha);
}

juce::Image chromaKeyed (const juce::Image& source)
{
    // Left uncleared, since the loop writes every pixel.
    juce::Image keyed (juce::Image::ARGB, source.getWidth(), source.getHeight(), false);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (keyed, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
        {
            const auto c = in.getPixelColour (x, y);
            out.setPixelColour (x, y, chromaKeyedPixel (c.getRed(), c.getGreen(), c.getBlue()));
        }
    return keyed;
}

juce::Image makeGrainImage()
{
    juce::Image grain (juce::Image::ARGB, grainSide, grainSide, true);
    // The fixed seed and the order of the two draws per pixel decide the pattern; swapping them
    // changes it.
    juce::Random random (grainSeed);
    for (int y = 0; y < grainSide; ++y)
        for (int x = 0; x < grainSide; ++x)
        {
            const bool white = random.nextBool();
            const auto alpha = (juce::uint8) (grainLowestAlpha + random.nextInt (grainAlphaChoices));
            grain.setPixelAt (x, y, (white ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        }
    return grain;
}

// The cache goes by the data's address, so the bytes must stay in place. The image shares its
// pixels with the cache and is for reading, not for painting on.
juce::Image embeddedPicture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace zarvek::pre
