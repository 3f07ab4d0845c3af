#pragma once

#include <juce_graphics/juce_graphics.h>

/** The few colours every part of the kit shares, so that both editors' panels,
    bubbles and lamps match. */
namespace zarvek::kit
{
inline const juce::Colour ivory { 0xffe8e4d9 };       ///< captions, header and label text
inline const juce::Colour copper { 0xffb87746 };      ///< borders
inline const juce::Colour displayCyan { 0xff4aded8 }; ///< plate lamp and hover frame
inline const juce::Colour amber { 0xffeeb770 };       ///< accents
inline const juce::Colour white { 0xffffffff };       ///< the lamp's highlight line
inline const juce::Colour boxNavy { 0xff07131d };     ///< the options page's combo boxes
} // namespace zarvek::kit
