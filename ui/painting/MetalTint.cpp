#include "ui/painting/MetalTint.h"

#include <algorithm>
#include <array>

namespace zarvek
{
namespace
{
    struct Finish
    {
        float redGain, greenGain, blueGain;
        float lift; ///< added to dark metal before the gains
    };

    // Row 0 ("Original") is never applied.
    constexpr std::array<Finish, MetalTint::colourSetCount> finishes { {
        { 1.00f, 1.00f, 1.00f, 0.0f },   // Original
        { 1.28f, 0.88f, 0.68f, 0.018f }, // Copper
        { 1.10f, 1.00f, 0.70f, 0.0f },   // Bronze
        { 1.12f, 1.05f, 0.89f, 0.17f },  // Champagne
        { 0.92f, 1.04f, 1.16f, 0.14f },  // Silver
    } };

    // Bare metal: unsaturated, neither near black nor bright. The weight fades
    // out over these spans instead of switching, so edges stay smooth.
    constexpr float chromaLimit = 0.22f, chromaFade = 0.15f;
    constexpr float darkLimit = 0.025f, darkFade = 0.075f;
    constexpr float brightLimit = 0.65f, brightFade = 0.15f;

    float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }

    /** The tint rule for one unpremultiplied pixel under a finish. */
    juce::Colour tintPixel (juce::Colour pixel, int set)
    {
        const float r = pixel.getFloatRed(), g = pixel.getFloatGreen(), b = pixel.getFloatBlue();
        const float lum = (r + g + b) / 3.0f;
        const float chroma = std::max ({ r, g, b }) - std::min ({ r, g, b });

        const float weight = clamp01 ((chromaLimit - chroma) / chromaFade) * clamp01 ((lum - darkLimit) / darkFade)
                             * clamp01 ((brightLimit - lum) / brightFade);
        if (weight <= 0.0f)
            return pixel;

        const float shadow = clamp01 (1.0f - lum / brightLimit);
        const auto& finish = finishes[(std::size_t) std::clamp (set, 0, MetalTint::colourSetCount - 1)];
        const auto tint = [&] (float c, float gain) { return clamp01 (c + weight * ((c + shadow * finish.lift) * gain - c)); };

        return juce::Colour::fromFloatRGBA (tint (r, finish.redGain), tint (g, finish.greenGain), tint (b, finish.blueGain),
                                            pixel.getFloatAlpha());
    }
} // namespace

const juce::Image& MetalTint::apply (const juce::Image& source)
{
    if (colourSet == 0 || source.isNull())
        return source;

    for (const auto& [cachedSource, tinted] : cache)
        if (cachedSource.getPixelData() == source.getPixelData())
            return tinted;

    auto copy = source.createCopy();
    // A single-channel picture only has alpha, which the tint never changes.
    if (copy.getFormat() != juce::Image::SingleChannel)
    {
        const juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto pixel = pixels.getPixelColour (x, y);
                if (pixel.getAlpha() != 0)
                    pixels.setPixelColour (x, y, tintPixel (pixel, colourSet));
            }
    }

    cache.emplace_back (source, std::move (copy));
    return cache.back().second;
}

void MetalTint::setColourSet (int newColourSet)
{
    const int clamped = std::clamp (newColourSet, 0, colourSetCount - 1);
    if (clamped == colourSet)
        return;
    colourSet = clamped;
    cache.clear();
}
} // namespace zarvek
