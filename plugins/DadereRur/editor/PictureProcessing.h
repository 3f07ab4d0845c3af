#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two pictures the PRE's look prepares itself once: the knob ring keyed
    out of its green ground and the noise grain. */
namespace zarvek::pre
{
/** One pixel of the knob ring artwork without its green: alpha fades out with
    the green excess over red and blue, green spill is cut back and the tones
    are lifted by a gentle curve. Source alpha is ignored. */
juce::Colour chromaKeyedPixel (juce::uint8 red, juce::uint8 green, juce::uint8 blue);

/** A new ARGB picture of the source keyed pixel by pixel; the source is never changed. */
juce::Image chromaKeyed (const juce::Image& source);

/** 128 x 128 of white or black dots at alpha 8 to 20, always the same pattern. */
juce::Image makeGrainImage();

/** Decodes an embedded PNG through the framework's image cache; null when it does not decode. */
juce::Image embeddedPicture (const char* data, int size);
} // namespace zarvek::pre
