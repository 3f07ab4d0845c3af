/*
 * Builds the options page's controls once, places them from a layout in design units and turns
 * clicks into callbacks that carry zero-based indices. State comes back through syncControls,
 * which lights the matching buttons without notification, so it cannot set off another callback.
 * resized multiplies each place by the design scale, while paint puts the same factor into a
 * transform, which keeps captions and controls together at each window size. Knobs join the page
 * separately, through setUpOptionsKnob.
 */
#include "ui/options/KeldraOptions.h"

#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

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
    constexpr std::array<const char*, 3> sizeTitles { "S: 1056 x 510", "X: 1408 x 680", "XL: 1760 x 850" };
    constexpr std::array<const char*, 3> qualityTexts { "ECO", "NORMAL", "HIGH" };
    constexpr std::array<const char*, 3> breatheTexts { "OFF", "SOFT", "DEEP" };

    /** Design units to window pixels; halves go to even, as the layouts were measured. */
    int scaled (float value, float s)
    {
        // In the default rounding mode 22.5 becomes 22 and 23.5 becomes 24; the cast alone would
        // cut both down.
        return (int) std::nearbyint (value * s);
    }

    void call (const std::function<void()>& callback)
    {
        // Calling an empty std::function throws, so a callback the editor left unset is skipped
        // here.
        if (callback)
            callback();
    }

    void call (const std::function<void (int)>& callback, int value)
    {
        if (callback)
            callback (value);
    }

} // namespace

KeldraOptions::KeldraOptions (const OptionsLayout& pageLayout, const juce::Image& plate) : layout (pageLayout)
{
    // Clicks on the page's empty parts reach the editor beneath it.
    setInterceptsMouseClicks (false, true);

    colourSetBox.setLookAndFeel (&preferenceLook);
    languageBox.setLookAndFeel (&preferenceLook);
    languageBox.setColour (juce::ComboBox::textColourId, kit::ivory);

    // Ids run from 1, as 0 means no selection; the change handler takes the 1 off again, so
    // Bronze, item 3, is reported as set 2.
    int id = 1;
    for (const char* name : { "Original", "Copper", "Bronze", "Champagne", "Silver" })
        colourSetBox.addItem (name, id++);
    colourSetBox.setName ("Colour set");
    colourSetBox.setTitle ("Colour set");
    colourSetBox.setTooltip ("Choose a metal colour set. This is a visual preference; sound and signal colours stay unchanged.");
    colourSetBox.setColour (juce::ComboBox::backgroundColourId, kit::boxNavy);
    colourSetBox.setColour (juce::ComboBox::textColourId, kit::ivory);
    colourSetBox.setColour (juce::ComboBox::outlineColourId, kit::copper);
    // A starting choice only: without notification, the editor is not told of a colour set nobody
    // picked.
    colourSetBox.setSelectedId (1, juce::dontSendNotification);
    colourSetBox.onChange = [this] { call (onColourSetChanged, colourSetBox.getSelectedId() - 1); };
    addAndMakeVisible (colourSetBox);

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

    // Shared set-up for the size, RESET and CLOSE buttons. The text doubles as the title here; the
    // size buttons and RESET get fuller titles further down, so those lines must come after this
    // call.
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
        // The index is captured by value, since the click comes long after the loop variable is
        // gone.
        button.onClick = [this, i] { call (onWindowSizeChosen, i); };
    }
    setUpPlate (resetButton, "RESET");
    resetButton.onClick = [this] { call (onResetMeters); };
    setUpPlate (closeButton, "CLOSE");
    closeButton.onClick = [this] { call (onClose); };

    for (std::size_t i = 0; i < sizeButtons.size(); ++i)
    {
        const auto title = juce::String ("Window size ") + sizeTitles[i];
        sizeButtons[i].setTitle (title);
        sizeButtons[i].setTooltip (title + ". Audio quality stays unchanged.");
    }

    resetButton.setTitle ("Reset peak and loudness meters");
    resetButton.setTooltip ("Clear peak holds and integrated loudness.");
    // Must follow setUpPlate, whose addAndMakeVisible has just made the button visible.
    resetButton.setVisible (layout.resetButton.has_value());

    // Built always, shown only where the layout places them.
    for (int i = 0; i < (int) breatheButtons.size(); ++i)
    {
        auto& button = breatheButtons[(std::size_t) i];
        button.plate = plate;
        button.setButtonText (breatheTexts[(std::size_t) i]);
        button.setTitle (juce::String ("Breathe ") + breatheTexts[(std::size_t) i]);
        button.setTooltip ("Optional mix breathing through the existing saturation. SOFT is restrained; DEEP is stronger. Independent of ALIVE.");
        button.onClick = [this, i] { call (onBreatheChanged, i); };
        if (layout.breatheButtons.has_value())
            addAndMakeVisible (button);
    }

    for (int k = 0; k < (int) qualityButtons.size(); ++k)
    {
        auto& button = qualityButtons[(std::size_t) k];
        // The array holds both rows: 0 to 2 are realtime, 3 to 5 bounce, and k % 3 is the quality
        // in either. Button 4 is thus "Bounce NORMAL" and reports 1.
        const bool realtime = k < 3;
        const juce::String text = qualityTexts[(std::size_t) (k % 3)];
        button.plate = plate;
        button.setButtonText (text);
        button.setTitle ((realtime ? "Realtime " : "Bounce ") + text);
        button.setTooltip (realtime ? "Quality during playback and realtime bounce."
                                    : "Quality when the host reports offline rendering.");
        // The callback is picked at the click, not here, so the editor can set it after the page
        // is built.
        button.onClick = [this, k, realtime] { call (realtime ? onRealtimeQualityChanged : onBounceQualityChanged, k % 3); };
        addAndMakeVisible (button);
    }
}

KeldraOptions::~KeldraOptions()
{
    // The boxes let go of the look before it is destroyed, as JUCE requires of a look and feel in
    // use.
    colourSetBox.setLookAndFeel (nullptr);
    languageBox.setLookAndFeel (nullptr);
}

void KeldraOptions::setSelector (std::unique_ptr<console::Selector> newSelector)
{
    // The assignment deletes the earlier selector, and a JUCE component leaves its parent when it
    // is destroyed. A null argument therefore just removes the selector.
    selector = std::move (newSelector);
    if (selector != nullptr)
        addAndMakeVisible (*selector);
    // The page's own size has not changed, so JUCE would not lay it out by itself and the new
    // selector would keep empty bounds.
    resized();
}

void KeldraOptions::syncControls (int windowSize, int realtimeQuality, int bounceQuality, int breathe)
{
    if (selector != nullptr)
        selector->refresh();

    // Each comparison lights at most one button of a row; a value outside 0 to 2 leaves the row
    // dark.
    for (int i = 0; i < (int) breatheButtons.size(); ++i)
        breatheButtons[(std::size_t) i].setToggleState (i == breathe, juce::dontSendNotification);
    for (int i = 0; i < (int) sizeButtons.size(); ++i)
        sizeButtons[(std::size_t) i].setToggleState (i == windowSize, juce::dontSendNotification);
    // Each half is compared with its own quality: with bounceQuality 2, button 5 lights because 5
    // % 3 is 2.
    for (int k = 0; k < (int) qualityButtons.size(); ++k)
        qualityButtons[(std::size_t) k].setToggleState (k % 3 == (k < 3 ? realtimeQuality : bounceQuality),
                                                        juce::dontSendNotification);
}

float KeldraOptions::scale() const
{
    // Only the width sets the factor: a page 1408 wide gets 4/3. The height has to keep the
    // design's proportions for the lower controls to stay inside.
    return designScale (getWidth());
}

void KeldraOptions::layOut (juce::Component& c, juce::Rectangle<float> place) const
{
    const float s = scale();
    // Position and size are rounded separately, so a right edge can miss the rounded sum by a
    // pixel: at scale 1.5, x 15 and width 15 both give 22, ending at 44 instead of 45.
    c.setBounds (scaled (place.getX(), s), scaled (place.getY(), s), scaled (place.getWidth(), s), scaled (place.getHeight(), s));
}

void KeldraOptions::resized()
{
    // These four places are fixed for both editors; the others come from the layout. setSelector
    // also calls this method, so it has to work with or without a selector.
    layOut (languageBox, { 510, 476, 70, 24 });
    layOut (introButton, { 62, 472, 110, 30 });
    layOut (colourSetBox, { 270, 476, 140, 24 });
    layOut (closeButton, { 858, 99, 110, 44 });

    if (selector != nullptr)
        layOut (*selector, layout.selector);
    for (int i = 0; i < 3; ++i)
    {
        layOut (sizeButtons[(std::size_t) i], layout.sizeButtons.at (i));
        layOut (qualityButtons[(std::size_t) i], layout.realtimeButtons.at (i));
        // Bounce buttons sit three places after the realtime ones in the array.
        layOut (qualityButtons[(std::size_t) i + 3], layout.bounceButtons.at (i));
        if (layout.breatheButtons.has_value())
            layOut (breatheButtons[(std::size_t) i], layout.breatheButtons->at (i));
    }
    if (layout.resetButton.has_value())
        layOut (resetButton, *layout.resetButton);

    if (! layout.knobs.has_value())
        return;

    const auto& knobs = *layout.knobs;
    layOut (preAliveKnob, knobs.preAlive);
    layOut (preDriveKnob, knobs.preDrive);
    layOut (busAliveKnob, knobs.busAlive);
    layOut (sweetAmountKnob, knobs.sweetAmount);

    const float s = scale();
    // Text box sizes are in pixels and do not follow the slider's bounds, so they are set anew at
    // each resize. This replaces the 100 x 22 that setUpOptionsKnob gives a knob.
    for (auto* knob : { &preDriveKnob, &preAliveKnob, &busAliveKnob, &sweetAmountKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, true, scaled (knobs.valueBox.x, s), scaled (knobs.valueBox.y, s));
}

void KeldraOptions::paint (juce::Graphics& g)
{
    // From here on all coordinates and font heights are design units; scaling them again would
    // enlarge them twice.
    g.addTransform (juce::AffineTransform::scale (scale()));

    g.setColour (kit::ivory);
    g.setFont (makeUiFont (uiFontSans, 14, juce::Font::plain));
    g.drawText ("LANGUAGE", juce::Rectangle<float> (426, 476, 80, 24), juce::Justification::centredLeft, true);
    g.drawText ("COLOUR SET", juce::Rectangle<float> (178, 476, 88, 24), juce::Justification::centredLeft, true);

    for (const auto& groove : layout.grooves)
    {
        g.setColour (grooveShadow);
        g.drawLine (groove, 2.0f);
        g.setColour (grooveLight);
        // Drawn after the dark line, so the light edge lies on top where the two overlap.
        g.drawLine (groove.getStart().x + 1, groove.getStart().y + 1, groove.getEnd().x + 1, groove.getEnd().y + 1, 0.8f);
    }

    for (const auto& caption : layout.captions)
    {
        g.setColour (caption.heading ? kit::displayCyan : kit::ivory);
        g.setFont (makeUiFont (uiFontSans, caption.fontHeight, caption.heading ? juce::Font::bold : juce::Font::plain));
        g.drawText (caption.text, caption.area, juce::Justification::centred, true);
    }
}

void KeldraOptions::PreferenceLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                  juce::ComboBox&)
{
    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    // The arrow hangs on the right edge and keeps its size of 8 x 5 pixels at any scale; in a box
    // 24 high it runs from y 10 to 15.
    arrow.addTriangle (w - 15, h / 2 - 2, w - 7, h / 2 - 2, w - 11, h / 2 + 3);
    paintWell (g, width, height, arrow, kit::displayCyan);
}

juce::Font KeldraOptions::PreferenceLook::getComboBoxFont (juce::ComboBox& box)
{
    // The font follows the box, which is already scaled: 14 at a height of 24, about 23.3 at 40.
    return makeUiFont (uiFontSans, (float) box.getHeight() * 14.0f / 24.0f, juce::Font::plain);
}

void setUpOptionsKnob (KeldraOptions& page, juce::AudioProcessorValueTreeState& state, juce::Slider& slider,
                       const char* caption, const char* parameterId, const char* suffix, const char* tooltip,
                       KeldraOptions::KnobAttachment& slot)
{
    slider.setName (caption);
    slider.setTitle (caption);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // JUCE measures these angles clockwise from the top, so the knob turns 270 degrees from lower
    // left to lower right and stops at both ends.
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 100, 22);
    slider.setTextValueSuffix (suffix);

    if (auto* parameter = state.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        // JUCE gives the default as a 0 to 1 proportion, while the slider wants a real value: in a
        // linear range of 0 to 100, 0.25 becomes 25, then snaps to a legal step.
        const auto normalisedDefault = std::clamp (parameter->getDefaultValue(), 0.0f, 1.0f);
        slider.setDoubleClickReturnValue (true, range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault)));
    }

    constexpr int fullDragPixels = 220;
    slider.setMouseDragSensitivity (fullDragPixels);
    slider.setVelocityBasedMode (false);
    // Plain dragging covers the full range in 220 pixels; holding shift switches to the velocity
    // mode with these parameters.
    slider.setVelocityModeParameters (0.25, 1, 0.0, true, juce::ModifierKeys::shiftModifier);

    slider.setColour (juce::Slider::textBoxTextColourId, kit::ivory);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, knobBoxBackground);
    slider.setColour (juce::Slider::textBoxOutlineColourId, knobBoxOutline);
    slider.setTooltip (tooltip);
    page.addAndMakeVisible (slider);

    // The old attachment goes first: make_unique runs before the assignment deletes anything, so
    // otherwise two attachments would briefly drive the same slider.
    slot.reset();
    slot = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
}
} // namespace zarvek
