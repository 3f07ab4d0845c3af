/*
 * Paints the moving and lit parts over the pictured surface and places the knobs' value boxes.
 * Positions are kept in a 1056 x 510 design space and scaled by the width of the control's parent,
 * so that parent has to span the window. Component names choose geometry, colours and the kind of
 * button, which makes renaming a control a change to its look. A slider property marks the knobs
 * whose value box is laid out and painted here; other sliders and labels fall back to
 * LookAndFeel_V4.
 */
#include "BusLookAndFeel.h"

#include "ui/painting/KitColours.h"
#include "ui/painting/KitFonts.h"
#include "ui/painting/MenuWindows.h"
#include "ui/painting/GainMatchLamp.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

#include <ZarvekKitImages.h>

namespace zarvek
{
namespace
{
using zarvek::kit::amber;
using zarvek::kit::displayCyan;
using zarvek::kit::ivory;

// Serves as a marker and a value: its presence selects the plate layout in getSliderLayout and the
// plate painting in drawLabel, and its number is the knob's height in pixels.
const juce::Identifier knobHeightProperty { "zarvekKnobHeight" };

/** The knob values' plate: the housing's window without its frame. */
const juce::Rectangle<int> valuePlateRegion { 18, 31, 289, 79 };

struct KnobCentre
{
    const char* name;
    juce::Point<float> centre; ///< in the 1056 x 510 design space
};

// The main knobs' centres on the surface pictures; any other main knob is OUTPUT's.
constexpr KnobCentre knobCentres[] {
    { "BUS DRIVE", { 126.8194f, 267.5459f } },
    { "CONSOLE LOAD", { 377.0541f, 242.5486f } },
    { "IRON", { 528.0f, 242.6030f } },
    { "GLUE", { 678.9459f, 242.5486f } },
};
constexpr juce::Point<float> outputKnobCentre { 929.1807f, 267.5459f };

constexpr float knobDiameterFraction = 0.72f;

// Value plates: box sizes and the design height of their centres.
constexpr double compactBoxHeight = 18.0, compactBoxWidth = 73.5, compactBoxCentreY = 310.0;
constexpr double bigBoxHeight = 22.5, bigBoxWidth = 87.0, bigBoxCentreY = 364.5;
constexpr float valueFontHeight = 14.0f;

constexpr juce::uint8 litAlpha = 224;
constexpr float barWidthFraction = 0.32f, barHeightFraction = 0.055f, smallestBarHeight = 3.0f;
constexpr float barCorner = 2.0f, frameInset = 6.0f, frameCorner = 5.0f, frameThickness = 1.6f;
constexpr float indicatorBrightAlpha = 0.9f, indicatorDimAlpha = 0.14f;
constexpr float indicatorX = 0.105f, indicatorHalfHeight = 0.085f, indicatorWidth = 0.055f, indicatorCorner = 1.5f;

const juce::String headerPrefix = "HEADER";
const juce::String headerCaptionPrefix = "HEADER ";

// These knobs get the smaller value box, whose centre also sits higher. The comparison is exact,
// so the names must match the sliders' names letter for letter.
bool isCompactKnob (const juce::String& name)
{
    return name == "CONSOLE LOAD" || name == "IRON" || name == "GLUE";
}

// These knobs are drawn in the middle of their own bounds. They have no entry in the centre table
// and would otherwise be drawn at OUTPUT's centre.
bool isOptionsKnob (const juce::String& name)
{
    return name == "PRE DRIVE" || name == "PRE ALIVE" || name == "BUS ALIVE" || name == "SWEET AMOUNT";
}

/** Width of the control's parent: the window width the design space is scaled to. */
int windowWidthOf (const juce::Component& control)
{
    const auto* parent = control.getParentComponent();
    // A control without a parent has no window to measure, so the design width stands in and its
    // layout stays unscaled.
    return parent != nullptr ? parent->getWidth() : zarvek::designWidth;
}

float scaleOf (const juce::Component& control)
{
    return zarvek::designScale (windowWidthOf (control));
}
} // namespace

VuzizaDorAudioProcessorEditor::BusLookAndFeel::BusLookAndFeel()
{
    knobBodyImage = juce::ImageCache::getFromMemory (ZarvekKitImages::mainKnobFixed_png, ZarvekKitImages::mainKnobFixed_pngSize);
    knobPointerImage = juce::ImageCache::getFromMemory (ZarvekKitImages::mainKnobPointer_png, ZarvekKitImages::mainKnobPointer_pngSize);
    // getClippedImage only refers to the pixels of the full picture; createCopy gives the plate
    // pixels of its own.
    if (const auto housing = juce::ImageCache::getFromMemory (ZarvekKitImages::valueHousing_png, ZarvekKitImages::valueHousing_pngSize);
        housing.isValid())
        valuePlateImage = housing.getClippedImage (valuePlateRegion).createCopy();
}

VuzizaDorAudioProcessorEditor::BusLookAndFeel::~BusLookAndFeel() = default;

int VuzizaDorAudioProcessorEditor::BusLookAndFeel::getMenuWindowFlags()
{
    return menuWindowFlags;
}

juce::Typeface::Ptr VuzizaDorAudioProcessorEditor::BusLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts without a bundled typeface go on to JUCE's own lookup.
    if (auto bundled = zarvek::kitTypefaceFor (font))
        return bundled;
    return LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
// Knobs and their value plates

juce::Slider::SliderLayout VuzizaDorAudioProcessorEditor::BusLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto& properties = slider.getProperties();
    if (! properties.contains (knobHeightProperty))
        return LookAndFeel_V4::getSliderLayout (slider);

    const int knobHeight = (int) properties[knobHeightProperty];
    const bool compact = isCompactKnob (slider.getName());
    // Design units times width over 1056, in that order: exact wherever the result can be.
    const double width = windowWidthOf (slider);
    const auto scaled = [width] (double design) { return design * width / zarvek::designWidth; };
    const double bh = scaled (compact ? compactBoxHeight : bigBoxHeight);
    const double bw = scaled (compact ? compactBoxWidth : bigBoxWidth);
    const double centreY = scaled (compact ? compactBoxCentreY : bigBoxCentreY);
    // The box centre is a height in the window, so the slider's own y is taken off. At 1408 wide a
    // big box is 30 high and centred at 486: in a slider at y = 300 its top is 171.
    const double top = centreY - slider.getY() - bh / 2.0;
    const double left = slider.getWidth() / 2.0 - bw / 2.0;

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, slider.getWidth(), knobHeight };
    // The edges are rounded and the size is their difference, so the far edges land on their own
    // rounded positions. At 1056 a compact box in a slider 95 wide runs from 10.75 to 84.25, which
    // becomes 11 to 84 and a width of 73.
    const int l = juce::roundToInt (left), t = juce::roundToInt (top);
    layout.textBoxBounds = { l, t, juce::roundToInt (left + bw) - l, juce::roundToInt (top + bh) - t };
    return layout;
}

juce::Label* VuzizaDorAudioProcessorEditor::BusLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setFont (zarvek::makeUiFont (zarvek::uiFontMono, valueFontHeight, juce::Font::bold));
    box->setJustificationType (juce::Justification::centred);
    box->setColour (juce::Label::textColourId, slider.getName() == "IRON" ? amber : ivory);
    // Background and outline stay transparent so that the box adds no frame of its own; drawLabel
    // supplies the plate picture for marked knobs.
    box->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return box;
}

void VuzizaDorAudioProcessorEditor::BusLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The parent is the way from a value box to its knob's name and property. A label without a
    // parent gives null here and takes the default path as well.
    const auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    if (slider == nullptr || ! slider->getProperties().contains (knobHeightProperty))
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    const auto& name = slider->getName();
    zarvek::paintImageLabel (g, label, valuePlateImage, scaleOf (*slider), isCompactKnob (name), name == "IRON" ? amber : ivory);
}

juce::Point<float> VuzizaDorAudioProcessorEditor::BusLookAndFeel::knobCentre (const juce::Slider& slider,
                                                                              juce::Rectangle<float> bounds)
{
    const auto& name = slider.getName();
    if (isOptionsKnob (name))
        return bounds.getCentre();

    // Starts from OUTPUT's centre, which stays in force unless the table holds the slider's name.
    auto design = outputKnobCentre;
    for (const auto& knob : knobCentres)
        if (name == knob.name)
            design = knob.centre;
    // The scaled centre is a point in the parent, so the slider's position is taken off to reach
    // its own coordinates. IRON at 1408 wide lies at about (704, 323.5); a slider at (600, 220)
    // draws it at (104, 103.5).
    return design * scaleOf (slider) - slider.getPosition().toFloat();
}

void VuzizaDorAudioProcessorEditor::BusLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                      float sliderPos, float rotaryStartAngle,
                                                                      float rotaryEndAngle, juce::Slider& slider)
{
    // Without the body picture nothing is drawn, not even the pointer. A missing pointer picture
    // still leaves the body.
    if (! knobBodyImage.isValid())
        return;

    const auto centre = knobCentre (slider, juce::Rectangle<int> (x, y, width, height).toFloat());
    // The shorter side sets the diameter, so the knob stays round: an area of 100 x 120 gives 72
    // pixels.
    const float d = knobDiameterFraction * (float) std::min (width, height);
    const auto square = juce::Rectangle<float> (d, d).withCentre (centre);
    g.drawImage (knobBodyImage, square, juce::RectanglePlacement::stretchToFit);

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The body is already drawn, so only the pointer turns. The saved state undoes the rotation on
    // return, and the pointer picture must share the body's square to turn about the knob's
    // centre.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    if (knobPointerImage.isValid())
        g.drawImage (knobPointerImage, square, juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
// Buttons

void VuzizaDorAudioProcessorEditor::BusLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                          const juce::Colour&, bool highlighted, bool down)
{
    paintBusButton (g, button, button.getToggleState(), highlighted, down);
}

// The empty override suppresses LookAndFeel_V4's caption; header captions are painted by
// paintBusButton.
void VuzizaDorAudioProcessorEditor::BusLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

void VuzizaDorAudioProcessorEditor::BusLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                                      bool highlighted, bool down)
{
    paintBusButton (g, button, button.getToggleState(), highlighted, down);
}

// Text buttons and toggle buttons both end here, and the name picks the branch. A name that fits
// none of them draws nothing.
void VuzizaDorAudioProcessorEditor::BusLookAndFeel::paintBusButton (juce::Graphics& g, juce::Button& button, bool on,
                                                                    bool highlighted, bool down)
{
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    if (name.startsWith (headerPrefix))
    {
        const juce::Rectangle<float> plate (0.0f, 0.0f, w, h);
        zarvek::paintMetalPlate (g, plate, on || down, highlighted, zarvek::plateLampOffset (plate));
        // The searched prefix ends in a space: "HEADER SAVE" gives the caption "SAVE", while a
        // name without that space gives an empty caption.
        const auto caption = name.contains (headerCaptionPrefix) ? name.fromFirstOccurrenceOf (headerCaptionPrefix, false, false)
                                                                  : juce::String();
        zarvek::paintPlateCaption (g, plate, caption);
    }
    else if (name == "CHARACTER" || name == "SWEET")
    {
        // An unlit key adds nothing to the surface, so highlighting and pressing alone do not show
        // on these two.
        if (! on)
            return;
        g.setColour (displayCyan.withAlpha (litAlpha));
        // The bar is centred and keeps a least height: on a key 100 wide and 40 high it starts at
        // 34, is 32 wide and is 3 high instead of 2.2.
        g.fillRoundedRectangle (0.5f * w - barWidthFraction / 2.0f * w, 2.0f, barWidthFraction * w,
                                std::max (barHeightFraction * h, smallestBarHeight), barCorner);
        // The inset takes 12 pixels off each dimension; the limit at 0 keeps a smaller key from
        // giving a negative size.
        g.drawRoundedRectangle (frameInset, frameInset, std::max (w - 2.0f * frameInset, 0.0f),
                                std::max (h - 2.0f * frameInset, 0.0f), frameCorner, frameThickness);
    }
    else if (name == "LEVEL MATCH")
    {
        zarvek::paintMatchLamp (g, button,
                                juce::ImageCache::getFromMemory (ZarvekKitImages::serviceSwitch_png,
                                                                 ZarvekKitImages::serviceSwitch_pngSize),
                                highlighted, down);
    }
    else if (name == "METER VIEW")
    {
        // Unlike the keys above, the indicator is drawn in both states, dim when off, and it
        // brightens while the button is held down.
        g.setColour (displayCyan.withAlpha (on || down ? indicatorBrightAlpha : indicatorDimAlpha));
        g.fillRoundedRectangle (indicatorX * w, 0.5f * h - indicatorHalfHeight * h, indicatorWidth * w,
                                2.0f * indicatorHalfHeight * h, indicatorCorner);
    }
}
} // namespace zarvek
