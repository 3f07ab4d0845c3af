/*
 * Builds, lays out and paints an options page in two variants, a shorter one for the PRE and a
 * fuller one for the bus, fixed at construction. User actions leave through optional callbacks
 * that mostly carry an index, and syncControls brings the current state back without setting those
 * callbacks off. Positions are design units, scaled by the page's width: resized places the child
 * components and paint draws the captions around them from separate numbers, so the two must be
 * changed together. The selector is handed in later, and the knobs get their behaviour and
 * parameter from setUpOptionsKnob.
 */
#include "ui/KeldraOptions.h"

#include "ui/KitColours.h"
#include "ui/Painters.h"
#include "ui/WindowSize.h"

#include <cmath>

namespace zarvek
{
namespace
{
    const juce::Colour knobBoxBackground { 0xff09151e };
    const juce::Colour knobBoxOutline { 0xff36505c };
    const juce::Colour grooveShadow { 0xff020609 };
    const juce::Colour grooveLight { 0x9953606a };

    constexpr std::array<const char*, 3> sizeTexts { "S", "X", "XL" };
    // Same order as sizeTexts; the widths are those of the three headerLayouts rows.
    constexpr std::array<const char*, 3> sizeTitles { "S: 1056 x 510", "X: 1408 x 680", "XL: 1760 x 850" };
    constexpr std::array<const char*, 3> qualityTexts { "ECO", "NORMAL", "HIGH" };
    constexpr std::array<const char*, 3> breatheTexts { "OFF", "SOFT", "DEEP" };

    /** Design units to window pixels; halves go to even, as the layout was measured. */
    int scaled (float value, float s)
    {
        // Relies on the default rounding mode: 62.5 becomes 62 and 63.5 becomes 64, where
        // std::lround would give 63 and 64.
        return (int) std::nearbyint (value * s);
    }

    // Calling an empty std::function throws, so the test lets an owner leave out the callbacks it
    // does not need.
    void call (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    }

    void call (const std::function<void (int)>& callback, int value)
    {
        if (callback)
            callback (value);
    }

    // One line of text in design units. It is centred in the width w and a fixed height of 24;
    // heading picks the larger bold cyan style over the plain ivory one.
    struct Caption
    {
        const char* text;
        float x, y, w;
        bool heading;
    };

    // Painted on the bus page only. The knob captions share their centre with the knobs placed in
    // resized: "PRE ALIVE" runs from 55 to 185 and its knob from 62 to 178, both centred on 120.
    constexpr Caption busCaptions[] = {
        { "CONNECTED PREs", 62, 149, 246, true },
        { "BUS CHARACTER", 348, 149, 248, true },
        { "AUDIO QUALITY", 642, 149, 344, true },
        { "PRE ALIVE", 55, 183, 130, false },
        { "PRE DRIVE", 187, 183, 130, false },
        { "BUS ALIVE", 341, 183, 130, false },
        { "SWEET AMOUNT", 470, 183, 136, false },
        { "CONSOLE", 62, 327, 246, false },
        { "BREATHE", 348, 323, 248, false },
        { "REALTIME", 642, 177, 344, false },
        { "BOUNCE", 642, 254, 344, false },
        { "WINDOW SIZE", 642, 377, 344, true },
        { "METERS", 62, 430, 116, false },
    };

    // The line of the dark cut, in design units; paint derives the light edge from it.
    struct Groove
    {
        float x1, y1, x2, y2;
    };

    constexpr Groove busGrooves[] = {
        { 326, 153, 326, 393 },
        { 620, 153, 620, 464 },
        { 62, 405, 596, 405 },
        { 642, 354, 986, 354 },
    };
} // namespace

KeldraOptions::KeldraOptions (bool isPreEditor, const juce::Image& plate) : isPre (isPreEditor)
{
    // Clicks on the page's empty parts reach the editor beneath it.
    setInterceptsMouseClicks (false, true);

    colourSetBox.setLookAndFeel (&preferenceLook);
    languageBox.setLookAndFeel (&preferenceLook);
    languageBox.setColour (juce::ComboBox::textColourId, kit::ivory);

    // Ids start at 1 because a combo box uses 0 for "nothing selected". The callbacks subtract it
    // again, so "Copper" has id 2 and reports 1. Reordering the names changes what each index
    // means.
    int id = 1;
    for (const char* name : { "Original", "Copper", "Bronze", "Champagne", "Silver" })
        colourSetBox.addItem (name, id++);
    colourSetBox.setName ("Colour set");
    colourSetBox.setTitle ("Colour set");
    colourSetBox.setTooltip ("Choose a metal colour set. This is a visual preference; sound and signal colours stay unchanged.");
    colourSetBox.setColour (juce::ComboBox::backgroundColourId, kit::boxNavy);
    colourSetBox.setColour (juce::ComboBox::textColourId, kit::ivory);
    colourSetBox.setColour (juce::ComboBox::outlineColourId, kit::copper);
    colourSetBox.setSelectedId (1, juce::dontSendNotification);
    colourSetBox.onChange = [this] { call (onColourSetChanged, colourSetBox.getSelectedId() - 1); };
    addAndMakeVisible (colourSetBox);

    // The codes stand in the order of help::Language, so the reported index equals its value: DE
    // has id 2 and reports 1.
    id = 1;
    for (const char* code : { "EN", "DE", "FR", "ES" })
        languageBox.addItem (code, id++);
    languageBox.setName ("Help language");
    languageBox.setTitle ("Help language");
    languageBox.setSelectedId (1, juce::dontSendNotification);
    languageBox.onChange = [this] { call (onHelpLanguageChanged, languageBox.getSelectedId() - 1); };
    addAndMakeVisible (languageBox);

    introButton.plate = plate;
    introButton.setButtonText ("INTRO");
    introButton.setTitle ("Short introduction");
    introButton.onClick = [this] { call (onIntroRequested); };
    addAndMakeVisible (introButton);

    // Uses the caption as the accessible title as well; buttons that need a fuller one get it
    // afterwards.
    const auto setUpPlate = [this, &plate] (KeldraServiceButton& button, const juce::String& text)
    {
        button.plate = plate;
        button.setButtonText (text);
        button.setTitle (text);
        addAndMakeVisible (button);
    };

    for (int i = 0; i < (int) sizeButtons.size(); ++i)
    {
        auto& button = sizeButtons[(std::size_t) i];
        setUpPlate (button, sizeTexts[(std::size_t) i]);
        button.onClick = [this, i] { call (onWindowSizeChosen, i); };
    }
    setUpPlate (resetButton, "RESET");
    resetButton.onClick = [this] { call (onResetMeters); };
    setUpPlate (closeButton, "CLOSE");
    closeButton.onClick = [this] { call (onClose); };

    // Must run after setUpPlate, which would overwrite the title with the bare "S", "X" or "XL".
    // The first button ends up as "Window size S: 1056 x 510".
    for (std::size_t i = 0; i < sizeButtons.size(); ++i)
    {
        const auto title = juce::String ("Window size ") + sizeTitles[i];
        sizeButtons[i].setTitle (title);
        sizeButtons[i].setTooltip (title + ". Audio quality stays unchanged.");
    }

    if (isPre)
    {
        // setUpPlate has just made the button visible, so hiding it has to come later.
        resetButton.setVisible (false);
    }
    else
    {
        resetButton.setTitle ("Reset peak and loudness meters");
        resetButton.setTooltip ("Clear peak holds and integrated loudness.");
    }

    // The PRE builds the breathe buttons but never shows them.
    for (int i = 0; i < (int) breatheButtons.size(); ++i)
    {
        auto& button = breatheButtons[(std::size_t) i];
        button.plate = plate;
        button.setButtonText (breatheTexts[(std::size_t) i]);
        button.setTitle (juce::String ("Breathe ") + breatheTexts[(std::size_t) i]);
        button.setTooltip ("Optional mix breathing through the existing saturation. SOFT is restrained; DEEP is stronger. Independent of ALIVE.");
        button.onClick = [this, i] { call (onBreatheChanged, i); };
        if (! isPre)
            addAndMakeVisible (button);
    }

    // One array holds both groups: 0 to 2 are realtime, 3 to 5 bounce, and k % 3 is the quality
    // within the group. Button 4 is therefore "Bounce NORMAL" and reports 1 to the bounce
    // callback. syncControls and resized rely on the same order.
    for (int k = 0; k < (int) qualityButtons.size(); ++k)
    {
        auto& button = qualityButtons[(std::size_t) k];
        const bool realtime = k < 3;
        const juce::String text = qualityTexts[(std::size_t) (k % 3)];
        button.plate = plate;
        button.setButtonText (text);
        button.setTitle ((realtime ? "Realtime " : "Bounce ") + text);
        button.setTooltip (realtime ? "Quality during playback and realtime bounce."
                                    : "Quality when the host reports offline rendering.");
        button.onClick = [this, k, realtime] { call (realtime ? onRealtimeQualityChanged : onBounceQualityChanged, k % 3); };
        addAndMakeVisible (button);
    }
}

// The boxes only point to preferenceLook and do not own it. Letting go of it here means the order
// in which the members are destroyed does not matter.
KeldraOptions::~KeldraOptions()
{
    colourSetBox.setLookAndFeel (nullptr);
    languageBox.setLookAndFeel (nullptr);
}

// Null is allowed and leaves the page without a selector. A new one has no bounds yet, and the
// page's size has not changed, so the layout must be run by hand.
void KeldraOptions::setSelector (std::unique_ptr<console::Selector> newSelector)
{
    selector = std::move (newSelector);
    if (selector != nullptr)
        addAndMakeVisible (*selector);
    resized();
}

// Sets the toggles without notification, so showing a state is never taken for a user's choice. An
// index outside a group leaves that group with no button lit. The colour set and language boxes
// are not touched here.
void KeldraOptions::syncControls (int windowSize, int realtimeQuality, int bounceQuality, int breathe)
{
    if (selector != nullptr)
        selector->refresh();

    for (int i = 0; i < (int) breatheButtons.size(); ++i)
        breatheButtons[(std::size_t) i].setToggleState (i == breathe, juce::dontSendNotification);
    for (int i = 0; i < (int) sizeButtons.size(); ++i)
        sizeButtons[(std::size_t) i].setToggleState (i == windowSize, juce::dontSendNotification);
    // Each half compares with its own setting: with a bounce quality of 1, button 4 lights up
    // because 4 % 3 is 1.
    for (int k = 0; k < (int) qualityButtons.size(); ++k)
        qualityButtons[(std::size_t) k].setToggleState (k % 3 == (k < 3 ? realtimeQuality : bounceQuality),
                                                        juce::dontSendNotification);
}

float KeldraOptions::scale() const
{
    return designScale (getWidth());
}

// Position and size are rounded separately, so a right edge can be a pixel off the scaled one. At
// a scale of 1.25, x 62 and width 110 become 78 and 138, which ends at 216, while 172 scales to
// 215.
void KeldraOptions::layOut (juce::Component& c, float x, float y, float w, float h) const
{
    const float s = scale();
    c.setBounds (scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s));
}

void KeldraOptions::resized()
{
    layOut (languageBox, 510, 476, 70, 24);
    layOut (introButton, 62, 472, 110, 30);
    layOut (colourSetBox, 270, 476, 140, 24);
    layOut (closeButton, 858, 99, 110, 44);

    // The PRE returns before the reset button, the breathe buttons and the knobs are placed, so
    // they keep the bounds they had.
    if (isPre)
    {
        if (selector != nullptr)
            layOut (*selector, 348, 341, 361, 36);
        for (int i = 0; i < 3; ++i)
        {
            // Steps of 126 leave gaps of 16 between plates 110 wide. The last one ends at 709,
            // level with the "WINDOW SIZE" caption that paint centres over the row.
            layOut (sizeButtons[(std::size_t) i], 347.0f + 126.0f * (float) i, 414, 110, 44);
            layOut (qualityButtons[(std::size_t) i], 356.0f + 117.0f * (float) i, 205, 110, 51);
            layOut (qualityButtons[(std::size_t) i + 3], 356.0f + 117.0f * (float) i, 282, 110, 51);
        }
        return;
    }

    if (selector != nullptr)
        layOut (*selector, 62, 355, 246, 36);
    // The three columns start at 642, 760 and 878, and the last plate ends at 986 like the
    // captions above it.
    for (int i = 0; i < 3; ++i)
    {
        layOut (sizeButtons[(std::size_t) i], 642.0f + 118.0f * (float) i, 411, 108, 44);
        layOut (qualityButtons[(std::size_t) i], 642.0f + 118.0f * (float) i, 205, 108, 44);
        layOut (qualityButtons[(std::size_t) i + 3], 642.0f + 118.0f * (float) i, 282, 108, 44);
        layOut (breatheButtons[(std::size_t) i], 348.0f + 84.0f * (float) i, 351, 80, 44);
    }
    layOut (resetButton, 194, 420, 110, 44);
    layOut (preAliveKnob, 62, 210, 116, 105);
    layOut (preDriveKnob, 194, 210, 116, 105);
    layOut (busAliveKnob, 348, 210, 116, 105);
    layOut (sweetAmountKnob, 480, 210, 116, 105);

    const float s = scale();
    // A slider's text box is sized in window pixels and does not follow its bounds, so it is set
    // anew at each layout. This replaces the unscaled 100 x 22 from setUpOptionsKnob.
    for (auto* knob : { &preDriveKnob, &preAliveKnob, &busAliveKnob, &sweetAmountKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, true, scaled (100, s), scaled (22, s));
}

void KeldraOptions::paint (juce::Graphics& g)
{
    // From here on everything is drawn in design units, so this has to come before the first
    // drawing call. Child components are not covered by it; layOut scales their bounds instead.
    g.addTransform (juce::AffineTransform::scale (scale()));

    g.setColour (kit::ivory);
    g.setFont (makeUiFont (uiFontSans, 14, juce::Font::plain));
    g.drawText ("LANGUAGE", juce::Rectangle<float> (426, 476, 80, 24), juce::Justification::centredLeft, true);
    g.drawText ("COLOUR SET", juce::Rectangle<float> (178, 476, 88, 24), juce::Justification::centredLeft, true);

    if (isPre)
    {
        g.setFont (makeUiFont (uiFontSans, 16, juce::Font::plain));
        g.drawText ("AUDIO QUALITY", juce::Rectangle<float> (356, 153, 344, 24), juce::Justification::centred, true);
        g.drawText ("REALTIME", juce::Rectangle<float> (356, 181, 344, 22), juce::Justification::centred, true);
        g.drawText ("BOUNCE", juce::Rectangle<float> (356, 258, 344, 22), juce::Justification::centred, true);
        g.drawText ("WINDOW SIZE", juce::Rectangle<float> (347, 384, 362, 21), juce::Justification::centred, true);
        return;
    }

    // Engraved grooves: a dark cut with a light edge one unit below and right.
    for (const auto& groove : busGrooves)
    {
        g.setColour (grooveShadow);
        g.drawLine (groove.x1, groove.y1, groove.x2, groove.y2, 2.0f);
        g.setColour (grooveLight);
        g.drawLine (groove.x1 + 1, groove.y1 + 1, groove.x2 + 1, groove.y2 + 1, 0.8f);
    }

    for (const auto& caption : busCaptions)
    {
        g.setColour (caption.heading ? kit::displayCyan : kit::ivory);
        g.setFont (caption.heading ? makeUiFont (uiFontSans, 16, juce::Font::bold) : makeUiFont (uiFontSans, 15, juce::Font::plain));
        g.drawText (caption.text, juce::Rectangle<float> (caption.x, caption.y, caption.w, 24), juce::Justification::centred, true);
    }
}

// Ignores the button area it is given and measures the arrow from the right edge in window pixels,
// so the arrow keeps its size when the page grows: in a box 140 wide it spans 125 to 133.
void KeldraOptions::PreferenceLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                  juce::ComboBox&)
{
    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    arrow.addTriangle (w - 15, h / 2 - 2, w - 7, h / 2 - 2, w - 11, h / 2 + 3);
    paintWell (g, width, height, arrow, kit::displayCyan);
}

// The font follows the box's height, as the box is already in window pixels. At the design height
// of 24 this gives 14, the size of the labels beside the boxes.
juce::Font KeldraOptions::PreferenceLook::getComboBoxFont (juce::ComboBox& box)
{
    return makeUiFont (uiFontSans, (float) box.getHeight() * 14.0f / 24.0f, juce::Font::plain);
}

// Gives a knob its look and handling, shows it on the page and ties it to a parameter. The
// attachment left in slot refers to both the slider and the state, so it must be released before
// either of them is destroyed.
void setUpOptionsKnob (KeldraOptions& page, juce::AudioProcessorValueTreeState& state, juce::Slider& slider,
                       const char* caption, const char* parameterId, const char* suffix, const char* tooltip,
                       KeldraOptions::KnobAttachment& slot)
{
    slider.setName (caption);
    slider.setTitle (caption);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // Angles run clockwise from the top: 225 to 495 degrees is a sweep of 270, from lower left
    // over the top to lower right. The last argument stops the knob at its ends.
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 100, 22);
    slider.setTextValueSuffix (suffix);

    // An unknown id gives null, and this step is skipped. The default comes as 0..1 and has to be
    // turned into the parameter's own units: on a linear range of 0 to 100, 0.5 becomes 50.
    if (auto* parameter = state.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        const auto normalisedDefault = std::clamp (parameter->getDefaultValue(), 0.0f, 1.0f);
        slider.setDoubleClickReturnValue (true, range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault)));
    }

    constexpr int fullDragPixels = 220;
    slider.setMouseDragSensitivity (fullDragPixels);
    slider.setVelocityBasedMode (false);
    // Dragging is linear, with 220 pixels for the full range; holding shift switches to the
    // velocity mode set up here.
    slider.setVelocityModeParameters (0.25, 1, 0.0, true, juce::ModifierKeys::shiftModifier);

    slider.setColour (juce::Slider::textBoxTextColourId, kit::ivory);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, knobBoxBackground);
    slider.setColour (juce::Slider::textBoxOutlineColourId, knobBoxOutline);
    slider.setTooltip (tooltip);
    page.addAndMakeVisible (slider);

    // The old attachment has to go first. With the assignment alone, the new one would be built
    // while the old one still listened to the same slider.
    slot.reset();
    slot = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
}
} // namespace zarvek
