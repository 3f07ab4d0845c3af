/*
 * Creates the editor's knobs and buttons and ties them to the processor's parameters. Controls
 * that map one to one onto a parameter get an attachment, which keeps both sides in step; the
 * character buttons and the meter view write their parameter from onClick through
 * setParameterWithoutGesture. Other buttons just call a method of the editor. The two parameter
 * writers take plain values, not normalised ones.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "EditorTexts.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "plugins/shared/parameters/ParameterGesture.h"
#include "ui/painting/KitColours.h"

namespace zarvek
{
namespace
{
using namespace zarvek::bus;

// JUCE measures these angles clockwise from the top, so the knob sweeps 270 degrees, from 225 to
// 495, with its middle position pointing straight up.
constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;
constexpr int knobTextBoxWidth = 116, knobTextBoxHeight = 30;
constexpr int knobDragPixels = 220;
constexpr double velocitySensitivity = 0.25, velocityOffset = 0.0;
constexpr int velocityThreshold = 1;

constexpr int characterRadioGroup = 2804;
} // namespace

// Styles a knob by its name: "IRON" gets the amber text and "OUTPUT" the dB suffix, so renaming a
// knob in the table also changes these.
void VuzizaDorAudioProcessorEditor::setUpKnob (juce::Slider& slider, const juce::String& name)
{
    slider.setName (name);
    slider.setTitle (name);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);

    slider.setColour (juce::Slider::textBoxTextColourId, name == "IRON" ? zarvek::kit::amber : zarvek::kit::ivory);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setTextValueSuffix (name == "OUTPUT" ? " dB" : " %");
    // The true makes the text box read-only: values are changed by drag or wheel, not by typing.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, knobTextBoxWidth, knobTextBoxHeight);

    // A full sweep takes 220 pixels of plain drag. Holding shift swaps to the velocity mode set up
    // below, where the speed of the mouse decides the step.
    slider.setMouseDragSensitivity (knobDragPixels);
    slider.setVelocityModeParameters (velocitySensitivity, velocityThreshold, velocityOffset, true,
                                      juce::ModifierKeys::shiftModifier);
    slider.setScrollWheelEnabled (true);
    slider.setTooltip (name + texts::knobTooltipSuffix);
}

// The knobs and the table rows are paired by index, so both must have the same order and the table
// at least as many rows as there are knobs.
void VuzizaDorAudioProcessorEditor::addKnobs()
{
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& row = texts::knobs[i];
        setUpKnob (knobs[i], row.name);
        addAndMakeVisible (knobs[i]);
        // The attachment takes the slider's range and value from the parameter and keeps referring
        // to the slider, so it must be destroyed before the slider is.
        knobAttachments[i] = std::make_unique<SliderAttachment> (processor.parameters, row.parameterId, knobs[i]);
    }
}

// Several buttons share a single parameter here, which a ButtonAttachment cannot express. The
// button's index is the plain value written, so the order of the table defines the parameter's
// values.
void VuzizaDorAudioProcessorEditor::addCharacterButtons()
{
    for (int i = 0; i < (int) characterButtons.size(); ++i)
    {
        auto& button = characterButtons[(std::size_t) i];
        const auto& row = texts::characters[(std::size_t) i];
        button.setName ("CHARACTER");
        button.setButtonText (row.caption);
        button.setTitle (juce::String (row.caption) + texts::characterTitleSuffix);
        button.setClickingTogglesState (true);
        // Within a radio group a click on the lit button leaves it on, so one choice stays
        // selected.
        button.setRadioGroupId (characterRadioGroup);
        button.setTooltip (row.tooltip);
        button.onClick = [this, i] { setParameterWithoutGesture (ids::character, (float) i); };
        addAndMakeVisible (button);
    }
    // Comes last, when every button exists.
    followCharacter();
}

void VuzizaDorAudioProcessorEditor::addButtons()
{
    const auto setUp = [this] (juce::Button& button, const char* name, bool toggles, const char* tooltip)
    {
        button.setName (name);
        button.setClickingTogglesState (toggles);
        button.setTooltip (tooltip);
        addAndMakeVisible (button);
    };
    // Each attachment is stored in a member slot, as the link ends when the attachment is
    // destroyed.
    const auto attach = [this] (std::unique_ptr<ButtonAttachment>& slot, const char* parameterId, juce::Button& button)
    { slot = std::make_unique<ButtonAttachment> (processor.parameters, parameterId, button); };

    setUp (sweetButton, "SWEET", true, texts::sweetTooltip);
    attach (sweetAttachment, ids::sweet, sweetButton);

    setUp (presetButton, "HEADER PRESET", true, texts::presetTooltip);
    presetButton.onClick = [this] { zarvek::openAfterClick (*this, [this] { showPresetMenu(); }); };

    setUp (aliveButton, "HEADER ALIVE", true, texts::aliveTooltip);
    attach (aliveAttachment, ids::alive, aliveButton);

    setUp (mixLinkButton, "HEADER MIX LINK", true, texts::mixLinkTooltip);
    attach (mixLinkAttachment, ids::mixLink, mixLinkButton);

    setUp (optionsButton, "HEADER OPTIONS", true, texts::optionsTooltip);
    optionsButton.onClick = [this] { toggleOptions(); };

    setUp (helpButton, "HEADER HELP", false, texts::helpTooltip);
    helpButton.onClick = [this] { toggleHelpOverlay(); };

    setUp (meterViewButton, "METER VIEW", false, texts::meterViewTooltip);
    meterViewButton.onClick = [this] { stepMeterView(); };

    setUp (scoreboardResetButton, "SCOREBOARD RESET", false, texts::scoreboardResetTooltip);
    scoreboardResetButton.setTitle (texts::scoreboardResetTitle);
    scoreboardResetButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    scoreboardResetButton.onClick = [this] { resetScoreboard(); };

    setUp (gainMatchButton, "LEVEL MATCH", true, texts::gainMatchTooltip);
    attach (gainMatchAttachment, ids::gainMatch, gainMatchButton);

    // Bypasses the setUp helper, so it gets no name, toggle setting or tooltip here.
    productButton.onClick = [this] { showProductMenuAfterClick(); };
    addAndMakeVisible (productButton);
}

// Returns the plain value, not the normalised 0 to 1 one. An unknown id reads as 0, the same as a
// parameter that is at 0.
float VuzizaDorAudioProcessorEditor::rawValue (const char* parameterId) const
{
    const auto* value = processor.parameters.getRawParameterValue (parameterId);
    return value != nullptr ? value->load() : 0.0f;
}

void VuzizaDorAudioProcessorEditor::setParameterWithGesture (const char* parameterId, float plainValue)
{
    zarvek::setParameterValueWithGesture (processor.parameters, parameterId, plainValue);
}

// Snaps the plain value to a legal step and then normalises it: in a range from 0 to 2 with step
// 1, the value 1 is sent as 0.5. The host hears of the change, but no begin or end of a gesture is
// sent around it. An unknown id does nothing.
void VuzizaDorAudioProcessorEditor::setParameterWithoutGesture (const char* parameterId, float plainValue)
{
    if (auto* parameter = processor.parameters.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    }
}

void VuzizaDorAudioProcessorEditor::stepMeterView()
{
    // The stored float is rounded before the step, and the remainder wraps the last view to 0:
    // with three views, 2 goes to 3 and then to 0.
    const int next = (juce::roundToInt (rawValue (ids::meterView)) + 1) % (int) meterViewCount;
    setParameterWithoutGesture (ids::meterView, (float) next);
    repaint (currentLayout()[BusLayout::scoreboard]);
}

// Clears the peaks held by the editor and raises a flag for the processor, which keeps its own
// side of the reset. Only the scoreboard area is repainted.
void VuzizaDorAudioProcessorEditor::resetScoreboard()
{
    inputPeakHold = {};
    outputPeakHold = {};
    processor.meterResetRequested = true;
    repaint (currentLayout()[BusLayout::scoreboard]);
}
} // namespace zarvek
