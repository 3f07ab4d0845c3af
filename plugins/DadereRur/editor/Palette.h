#pragma once

#include <juce_graphics/juce_graphics.h>

/** The PRE editor's eight colours, shared by its look-and-feel and the editor. */
namespace zarvek::pre::palette
{
extern const juce::Colour panelBlack;   ///< text-box and combo-box grounds, dark toggle windows
extern const juce::Colour steelGrey;    ///< outlines, knob ring and bezel, toggle bodies
extern const juce::Colour ivory;        ///< values, ticks, pointers, captions
extern const juce::Colour amberLight;   ///< lit toggle windows, lit badge captions
extern const juce::Colour displayCyan;  ///< lit badges, combo arrows, the name display
extern const juce::Colour signalRed;    ///< HEADROOM vector face, the "73" lamp
extern const juce::Colour signalOrange; ///< TEXTURE vector face
extern const juce::Colour signalBlue;   ///< every other vector knob face
} // namespace zarvek::pre::palette
