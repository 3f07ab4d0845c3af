#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Free painting functions both editors share. They keep no state and touch no
    audio state; fonts are built afresh through the framework's font cache. */
namespace zarvek
{
/** Font kinds of makeUiFont. */
inline constexpr int uiFontSans = 0;
inline constexpr int uiFontMono = 2;

/** The accents of a metal plate the caller has already drawn: the lamp window
    when lit, the cyan frame while hovered. Nothing when both are off. */
void paintMetalPlate (juce::Graphics& g, juce::Rectangle<float> plate, bool lampLit, bool hoverFrame,
                      juce::Point<float> lampOffset);

/** The offset that puts the lamp into the lamp hole of the plate artwork. */
juce::Point<float> plateLampOffset (juce::Rectangle<float> plate);

/** "Consolas" for the mono kind, "Segoe UI" for every other, as the plug-ins
    bundle them; height in pixels, style flags the framework's (plain 0, bold 1,
    italic 2). */
juce::Font makeUiFont (int kind, float height, int styleFlags);

/** Width of the text on one line, trailing white space included. */
float measureTextWidth (const juce::Font& font, const juce::String& text);

/** A plate button's caption, right of the lamp. */
void paintPlateCaption (juce::Graphics& g, juce::Rectangle<float> plate, const juce::String& text);

/** The header's title and the credit line, at the header layout of the editor's width. */
void paintHeader (juce::Graphics& g, int editorWidth, const juce::String& title);

/** A label printed on a stretched plate picture; compact uses a smaller font. */
void paintImageLabel (juce::Graphics& g, const juce::Label& label, const juce::Image& plate, float scale, bool compact,
                      juce::Colour textColour);
} // namespace zarvek
