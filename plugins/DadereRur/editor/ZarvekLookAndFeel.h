#pragma once

#include "DadereRurAudioProcessorEditor.h"

#include <array>

namespace zarvek
{
/** The PRE's look: every control drawn from embedded pictures by its component
    name (a button's text when its name is empty), with vector drawings in the
    PRE's palette wherever a picture is missing or the name is not a pictured
    one. Positions come from the 1056 x 510 design space, scaled by the width of
    the control's parent. The pictures are set once by the constructor and only
    read afterwards. Message thread only. */
class DadereRurAudioProcessorEditor::ZarvekLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZarvekLookAndFeel();
    ~ZarvekLookAndFeel() override;

    /** A linear slider's property: false leaves its track unlit (the LOW CUT
        while the low cut is off); absent, the track is lit. */
    static constexpr const char* trackLitProperty = "trackLit";

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    int getMenuWindowFlags() override;

    /** The bundled "Segoe UI" and "Consolas" stand-ins for the names the look asks for. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** A button's name, or its text when the name is empty. */
    static juce::String keyOf (const juce::Button& button);

    /** The picture of the toggle state stretched over the bounds; false when it is missing. */
    bool drawStateImage (juce::Graphics& g, juce::Rectangle<float> localBounds, const std::array<juce::Image, 2>& pair,
                         bool toggleState) const;

    /** A preamp badge: its picture for the state, else the vector badge of the caption. */
    void drawPreampSelectorButton (juce::Graphics& g, const juce::String& caption, juce::Rectangle<float> bounds,
                                   bool toggleState, bool highlighted, bool pressed) const;

    // The pictures, in the order they are made; a picture that did not decode is null.
    juce::Image knobRingImage;                        ///< chroma-keyed ring of the vector knob
    std::array<juce::Image, 4> knobPointerImages;     ///< INPUT, OUTPUT, HEADROOM, TEXTURE
    juce::Image grainImage;                           ///< the noise laid over faces and windows
    std::array<juce::Image, 4> knobFixedImages;       ///< same order as the pointers
    juce::Image lowCutCapImage, mixCapImage, lowCutTrackImage, mixTrackImage, valuePlateImage;
    std::array<juce::Image, 2> lowCutPowerImages;     ///< off, on
    std::array<std::array<juce::Image, 2>, 3> slopeImages; ///< 6, 12, Bessel; each off, on
    std::array<juce::Image, 8> preampOffImages, preampOnImages; ///< by caption order "12" .. "4K"

private:
    void drawPictureKnob (juce::Graphics& g, int knobIndex, int width, float sliderPos, float rotaryStartAngle,
                          float rotaryEndAngle, juce::Slider& slider) const;
    void drawVectorKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) const;
    void drawVectorToggle (juce::Graphics& g, juce::ToggleButton& button, const juce::String& key, bool highlighted,
                           bool pressed) const;
    void drawVectorBadge (juce::Graphics& g, const juce::String& caption, juce::Rectangle<float> bounds, bool toggleState,
                          bool highlighted) const;
};
} // namespace zarvek
