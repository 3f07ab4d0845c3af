#pragma once

#include "VuzizaDorAudioProcessorEditor.h"

namespace zarvek
{
/** The BUS's look: only what moves or lights up on the pictured surface, the
    knob bodies and pointers, the value plates, the header plates' lamps and
    captions, the lit character and SWEET keys, the METER VIEW indicator and
    the LEVEL MATCH lamp. Scales, button bodies and printed captions belong to
    the background pictures, so no button text is drawn. Controls are
    recognised by component name; sizes scale with the width of the control's
    parent over 1056. Message thread only. */
class VuzizaDorAudioProcessorEditor::BusLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BusLookAndFeel();
    ~BusLookAndFeel() override;

    int getMenuWindowFlags() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** The bundled "Segoe UI" and "Consolas" stand-ins for the names the look asks for. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** Everything a BUS button shows besides its picture on the surface. */
    void paintBusButton (juce::Graphics& g, juce::Button& button, bool on, bool highlighted, bool down);

    /** Where a knob's body is drawn, in the slider's own coordinates. */
    static juce::Point<float> knobCentre (const juce::Slider& slider, juce::Rectangle<float> bounds);

    juce::Image knobBodyImage, knobPointerImage, valuePlateImage; // null when a picture did not decode
};
} // namespace zarvek
