#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Where the PRE's sliders draw and put their value boxes, from the design
    space scaled by the width of the slider's parent (the editor). */
namespace zarvek::pre
{
/** Index of a picture knob name ("INPUT", "OUTPUT", "HEADROOM", "TEXTURE"), else -1. */
int pictureKnobIndex (const juce::String& name);

/** The design-to-window scale of a slider: its parent's width / 1056, or for
    a slider without a parent its own width over the width it was designed at. */
float linearSliderScale (const juce::Slider& slider);

/** The track of "MIX" (every other name takes the LOW CUT FREQUENCY track), in slider coordinates. */
juce::Rectangle<float> linearTrackBounds (const juce::Slider& slider);

/** Drawing area and value box of the six named sliders; nothing for any other name. */
std::optional<juce::Slider::SliderLayout> preSliderLayout (const juce::Slider& slider);

/** The design-space centre of a picture knob (index as pictureKnobIndex) in slider coordinates. */
juce::Point<float> knobCentreInSlider (const juce::Slider& slider, int knobIndex);
} // namespace zarvek::pre
