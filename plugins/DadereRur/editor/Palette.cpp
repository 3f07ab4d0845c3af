/*
 * Defines the PRE editor's shared colours, all fully opaque (alpha ff). They are built at run
 * time, so static initialisers in other source files must not read them.
 */
#include "Palette.h"

namespace zarvek::pre::palette
{
// Parsed from ARGB text once, when the library loads.
const juce::Colour panelBlack = juce::Colour::fromString ("ff070909");
const juce::Colour steelGrey = juce::Colour::fromString ("ff87939c");
const juce::Colour ivory = juce::Colour::fromString ("ffe8e4d9");
const juce::Colour amberLight = juce::Colour::fromString ("ffeeb770");
const juce::Colour displayCyan = juce::Colour::fromString ("ff4aded8");
const juce::Colour signalRed = juce::Colour::fromString ("ffc8322c");
const juce::Colour signalOrange = juce::Colour::fromString ("fff07819");
const juce::Colour signalBlue = juce::Colour::fromString ("ff07528b");
} // namespace zarvek::pre::palette
