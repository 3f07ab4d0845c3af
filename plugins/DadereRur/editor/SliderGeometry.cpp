/*
 * Works out where each named slider puts its drawing area and value box. Design coordinates cover
 * the whole editor, so they are multiplied by the scale taken from the parent's width and then
 * reduced by the slider's own position to become local. The layout and the drawing code both use
 * these functions, so a slider's bounds must be set before they are called.
 */
#include "SliderGeometry.h"

#include "DesignGeometry.h"
#include "ui/options/WindowSize.h"

#include <cmath>

namespace zarvek::pre
{
namespace
{
    // HEADROOM and TEXTURE: the value box below the knob square.
    constexpr float optionTextHeightShare = 0.117f;
    // Keeps the box readable on small sliders: 0.117 of a height of 150 rounds to 18 and is raised
    // to 22, while a height of 300 gives 35.
    constexpr int optionTextMinimumHeight = 22;
    constexpr float optionTextWidthShare = 0.5644172f;
    constexpr float optionKnobTopShare = 0.113f;

    int roundToInt (float value) { return juce::roundToInt (value); }

    // Needs a parent; the callers test for one first.
    float parentScale (const juce::Slider& slider)
    {
        return designScale (slider.getParentComponent()->getWidth());
    }

    bool isLinearName (const juce::String& name) { return name == "MIX" || name == "LOW CUT FREQUENCY"; }
} // namespace

// The result also selects the knob's centre and its pictures, so the order of the names must match
// those arrays.
int pictureKnobIndex (const juce::String& name)
{
    for (int i = 0; i < design::knobCount; ++i)
        if (name == design::knobNames[(std::size_t) i])
            return i;
    return -1;
}

float linearSliderScale (const juce::Slider& slider)
{
    if (slider.getParentComponent() != nullptr)
        return parentScale (slider);
    const float designWidth = slider.getName() == "MIX" ? design::mixDesignWidth : design::lowCutDesignWidth;
    return (float) slider.getWidth() / designWidth;
}

juce::Rectangle<float> linearTrackBounds (const juce::Slider& slider)
{
    const float s = linearSliderScale (slider);
    const bool mix = slider.getName() == "MIX";
    const float x0 = mix ? design::mixTrackStart : design::lowCutTrackStart;
    const float x1 = mix ? design::mixTrackEnd : design::lowCutTrackEnd;
    // With a scale of 0.5, a design start of 600 is 300 in the editor, and a slider placed at 280
    // sees it at 20.
    return { x0 * s - (float) slider.getX(), design::trackTop * s - (float) slider.getY(), (x1 - x0) * s,
             design::trackHeight * s };
}

std::optional<juce::Slider::SliderLayout> preSliderLayout (const juce::Slider& slider)
{
    const auto name = slider.getName();
    const int W = slider.getWidth(), H = slider.getHeight();
    juce::Slider::SliderLayout layout;

    if (isLinearName (name))
    {
        const float s = linearSliderScale (slider);
        const auto track = linearTrackBounds (slider);
        // JUCE needs whole pixels here; drawLinearSlider asks for the unrounded track again.
        layout.sliderBounds = { roundToInt (track.getX()), roundToInt (track.getY()), roundToInt (track.getWidth()),
                                roundToInt (track.getHeight()) };
        const int boxWidth = roundToInt (design::sliderTextBoxWidth * s);
        const int boxHeight = roundToInt (design::sliderTextBoxHeight * s);
        layout.textBoxBounds = { roundToInt (track.getX() + track.getWidth() / 2) - boxWidth / 2,
                                 roundToInt (design::sliderTextBoxTop * s) - slider.getY(), boxWidth, boxHeight };
        return layout;
    }

    const int knob = pictureKnobIndex (name);
    if (knob == 0 || knob == 1) // INPUT, OUTPUT: a square from the top, the value plate on the design line
    {
        const float s = slider.getParentComponent() != nullptr ? parentScale (slider) : 1.0f;
        const float h = design::mainValueBoxHeight * s, w = design::mainValueBoxWidth * s;
        const float top = design::mainValueBoxCentreY * s - (float) slider.getY() - h / 2;
        const float left = (float) W / 2 - w / 2;
        layout.sliderBounds = { 0, 0, W, W };
        // Both edges are rounded and the size is their difference, so the box meets the nearest
        // pixel on each side: 10.4 to 30.7 becomes 10 to 31, width 21, where rounding 20.3 alone
        // would give 20.
        layout.textBoxBounds = { roundToInt (left), roundToInt (top), roundToInt (left + w) - roundToInt (left),
                                 roundToInt (top + h) - roundToInt (top) };
        return layout;
    }

    if (knob == 2 || knob == 3) // HEADROOM, TEXTURE
    {
        const int textHeight = std::max (roundToInt (optionTextHeightShare * (float) H), optionTextMinimumHeight);
        const int textWidth = std::min (roundToInt (optionTextWidthShare * (float) W), W);
        // The square is as wide as the slider and starts 11.3 percent down, while the value box is
        // anchored to the bottom edge.
        layout.sliderBounds = { 0, roundToInt (optionKnobTopShare * (float) H), W, W };
        layout.textBoxBounds = { (W - textWidth) / 2, H - textHeight, textWidth, textHeight };
        return layout;
    }

    return std::nullopt;
}

// The index is not checked, so a -1 from pictureKnobIndex must be filtered out by the caller.
juce::Point<float> knobCentreInSlider (const juce::Slider& slider, int knobIndex)
{
    const float s = slider.getParentComponent() != nullptr ? parentScale (slider) : 1.0f;
    const auto centre = design::knobCentres[(std::size_t) knobIndex];
    return { centre.x * s - (float) slider.getX(), centre.y * s - (float) slider.getY() };
}
} // namespace zarvek::pre
