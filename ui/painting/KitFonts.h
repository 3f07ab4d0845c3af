#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvek
{
/** The typefaces the plug-ins bundle for the font names the editors ask for.

    The editors request "Segoe UI" (plain or bold) and "Consolas" by name; those
    are Windows fonts, so the plug-ins carry their own: Open Sans in the role of
    "Segoe UI" and JetBrains Mono (plain and bold) in the role of "Consolas".
    Names are matched exactly. Any other name gives null, so that a look-and-feel
    falls back to the framework's own typeface lookup. The typefaces are decoded
    once and live until the framework shuts down.
*/
juce::Typeface::Ptr kitTypeface (const juce::String& typefaceName, bool bold);

/** The bundled typeface for a font's name and weight: what a look-and-feel's
    getTypefaceForFont returns before it falls back to the framework. */
juce::Typeface::Ptr kitTypefaceFor (const juce::Font& font);
} // namespace zarvek
