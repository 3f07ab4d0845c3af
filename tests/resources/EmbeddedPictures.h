#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace zarvek::test
{
/** The three picture sets the plug-ins embed. */
enum class PictureSet
{
    kit, ///< both editors: mark, plate, value housing, LEDs, main knob
    pre, ///< the PRE editor
    bus  ///< the BUS editor
};

/** Decodes an embedded picture through the framework's image loader; a null image
    when the set has no file of that name or it does not decode. */
juce::Image decodeEmbeddedPicture (PictureSet set, const std::string& fileName);

/** Mean of red, green and blue in 0..1 at a picture pixel. */
float luminanceAt (const juce::Image& image, int x, int y);

/** Picture pixels per design unit: surfaces are drawn at twice the window size. */
inline double designScale (const juce::Image& surface) { return surface.getWidth() / 1056.0; }
} // namespace zarvek::test
