/*
 * Builds the editor: the constructor creates the options page, the buttons, the sliders and the
 * pictures, and then lays them all out once. Knobs, mix, low cut frequency, ALIVE and GAIN MATCH
 * follow their parameters through attachments, which work both ways. The preamp and slope buttons,
 * LOW CUT, MIX LINK and the quality choices have click handlers instead, so what they show must be
 * set by the editor's own code. Window size and colour set come from the stored settings.
 */
#include "DadereRurAudioProcessorEditor.h"

#include "EditorTexts.h"
#include "KitData.h"
#include "ZarvekLookAndFeel.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "plugins/DadereRur/engine/parameters/ParameterLayout.h"
#include "ui/TypedNumber.h"
#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraOptions.h"
#include "ui/options/WindowSize.h"

#include <DadereRurImages.h>
#include <ZarvekKitImages.h>

namespace zarvek
{
namespace
{
using namespace zarvek::pre;

// Angles run clockwise from twelve o'clock: 225 to 495 degrees is a sweep of 270, with the middle
// of the range at 360, straight up.
constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;
constexpr int knobTextBoxWidth = 92, knobTextBoxHeight = 26;
constexpr int linearTextBoxWidth = 82, linearTextBoxHeight = 24;
// The mouse travel for a slider's full range, so a smaller number makes it move faster.
constexpr int knobDragPixels = 220, mixDragPixels = 160;
constexpr double velocitySensitivity = 0.25, velocityOffset = 0.0;
constexpr int velocityThreshold = 1;

// A lit radio button turns off its siblings with the same group number. Both sets are children of
// the editor, so the two numbers must differ.
constexpr int preampRadioGroup = 1205;
constexpr int slopeRadioGroup = 612;

constexpr float lowCutLowestHz = 20.0f, lowCutHighestHz = 400.0f;

const juce::Colour statusTextColour { 0xff4aded8 };

int roundedChoice (juce::AudioProcessorValueTreeState& state, const char* id, int highest)
{
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr ? juce::jlimit (0, highest, juce::roundToInt (value->load())) : 0;
}
} // namespace

DadereRurAudioProcessorEditor::DadereRurAudioProcessorEditor (DadereRurAudioProcessor& p, zarvek::UiClock clock)
    : KitEditor (p, std::move (clock), std::make_unique<ZarvekLookAndFeel>(), settingsApplicationName, kitData::helpProfile(),
                 { p.followHelp, p.helpLanguage }),
      processor (p),
      presetManager (p.parameters)
{
    headerOverlays = { picture (DadereRurImages::headercompact_png, DadereRurImages::headercompact_pngSize),
                       picture (DadereRurImages::headerstudio_png, DadereRurImages::headerstudio_pngSize),
                       picture (DadereRurImages::headerlarge_png, DadereRurImages::headerlarge_pngSize) };

    // Must come before setSelector below, which uses the page.
    createOptionsPage();

    consoleStatusLabel.setJustificationType (juce::Justification::centredRight);
    consoleStatusLabel.setColour (juce::Label::textColourId, statusTextColour);
    addAndMakeVisible (consoleStatusLabel);

    optionsPage->setSelector (std::make_unique<zarvek::console::Selector> (
        processor, false, [this] (std::uint64_t group) { consoleChosen (group); }));

    // Without a stored choice the editor opens with colour set 0.
    setColourSet (settings.getInt (zarvek::EditorSettings::colourSetKey, 0), false);

    // Only the editor's own S / X / XL choice sizes it; the host keeps its shape.
    setResizeLimits (zarvek::windowSizes.front().x, zarvek::windowSizes.front().y, zarvek::windowSizes.back().x,
                     zarvek::windowSizes.back().y);
    setResizable (false, false);
    getConstrainer()->setFixedAspectRatio ((double) zarvek::designWidth / zarvek::designHeight);

    // The stored number is held to the three sizes, so a 7 in the settings becomes 2; without one
    // the middle size, 1, is used.
    setInterfaceSize (juce::jlimit (0, 2, settings.getInt (zarvek::EditorSettings::interfaceSizeKey, 1)), false);

    addHeaderButtons();
    addKnobs();
    addMixAndPreampButtons();
    addLowCutAndHeaderToggles();
    followLowCut();
    loadPictures();

    // The shown peaks start from what the meters hold now.
    inputPeakShown = processor.inputPeakMeter.load();
    outputPeakShown = processor.outputPeakMeter.load();

    applyOptionsPageVisibility();
    // Zero bounds make the next layout place the sliders and their value boxes anew.
    for (auto& knob : knobs)
        knob.setBounds ({});
    mixSlider.setBounds ({});
    lowCutFrequencySlider.setBounds ({});
    // Called directly because setting bounds of an unchanged size would not trigger a layout.
    resized();

    finishConstruction();
}

// Creates the page and ties its callbacks to the editor. They capture this without a check, which
// holds because the editor owns the page.
void DadereRurAudioProcessorEditor::createOptionsPage()
{
    optionsPage = std::make_unique<zarvek::KeldraOptions> (
        kitData::optionsLayout(), picture (ZarvekKitImages::serviceSwitch_png, ZarvekKitImages::serviceSwitch_pngSize));
    connectPreferences();
    optionsPage->onRealtimeQualityChanged = [this] (int choice) { realtimeQualityChosen (choice); };
    optionsPage->onBounceQualityChanged = [this] (int choice)
    {
        setParameter (ids::bounceQuality, (float) choice);
        syncOptionsPage();
    };
    optionsPage->onClose = [this] { setOptionsPageOpen (false); };
    // Added without being shown; applyOptionsPageVisibility settles that at the end of the
    // constructor and at each click on the options button.
    addChildComponent (*optionsPage);
}

void DadereRurAudioProcessorEditor::addHeaderButtons()
{
    // The names of the header buttons begin with "HEADER ", the prefix that the look and feel
    // tests for in a button's key to draw a plate.
    presetButton.setName ("HEADER PRESET");
    presetButton.setTooltip (texts::presetTooltip);
    // Able to show an on state, but a click does not flip it, unlike the options button, which
    // sets setClickingTogglesState.
    presetButton.setToggleable (true);
    presetButton.onClick = [this] { zarvek::openAfterClick (*this, [this] { showPresetMenu(); }); };
    addAndMakeVisible (presetButton);

    helpButton.setName ("HEADER HELP");
    helpButton.setTooltip (texts::helpTooltip);
    helpButton.onClick = [this] { toggleHelpOverlay(); };
    addAndMakeVisible (helpButton);

    optionsButton.setName ("HEADER OPTIONS");
    optionsButton.setTooltip (texts::optionsTooltip);
    optionsButton.setClickingTogglesState (true);
    optionsButton.onClick = [this]
    {
        // The button has already flipped when this runs, so its state is the new one and is
        // copied, not inverted.
        optionsPageOpen = optionsButton.getToggleState();
        applyOptionsPageVisibility();
        resized();
        repaint();
    };
    addAndMakeVisible (optionsButton);

    productButton.onClick = [this] { showProductMenuAfterClick(); };
    addAndMakeVisible (productButton);
}

// Gives a slider the common drag, text box and help settings. The unit depends on the name:
// decibels or percent for those listed, none for others.
void DadereRurAudioProcessorEditor::configureKnob (juce::Slider& slider, const juce::String& name, const juce::String& helpText)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The last argument stops the knob at its ends; otherwise a drag could run past the maximum
    // round to the minimum.
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobTextBoxWidth, knobTextBoxHeight);
    slider.setName (name);
    slider.setTitle (name);
    slider.setTooltip (helpText);
    slider.setMouseDragSensitivity (knobDragPixels);
    // A plain drag follows the distance moved; holding Shift switches to the mode in which the
    // speed of the mouse counts.
    slider.setVelocityModeParameters (velocitySensitivity, velocityThreshold, velocityOffset, true,
                                      juce::ModifierKeys::shiftModifier);
    if (name == "INPUT" || name == "OUTPUT" || name == "HEADROOM")
        slider.setTextValueSuffix (" dB");
    else if (name == "TEXTURE" || name == "MIX")
        slider.setTextValueSuffix (" %");
}

void DadereRurAudioProcessorEditor::addKnobs()
{
    // One index ties together the slider, its row in texts::knobs and its attachment, so the table
    // needs a row for every knob, in the same order.
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& row = texts::knobs[i];
        configureKnob (knobs[i], row.name, row.help);
        addAndMakeVisible (knobs[i]);
        // If the parameter does not exist, the knob is still shown but is tied to nothing.
        if (processor.parameters.getParameter (row.parameterId) != nullptr)
            knobAttachments[i] = std::make_unique<SliderAttachment> (processor.parameters, row.parameterId, knobs[i]);
        acceptOnlyTypedNumbers (knobs[i]);
    }
}

void DadereRurAudioProcessorEditor::addMixAndPreampButtons()
{
    configureKnob (mixSlider, texts::mix.name, texts::mix.help);
    // configureKnob has made this a rotary knob, so the style, box size and drag length are
    // replaced after it.
    mixSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    mixSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, linearTextBoxWidth, linearTextBoxHeight);
    mixSlider.setMouseDragSensitivity (mixDragPixels);
    addAndMakeVisible (mixSlider);
    if (processor.parameters.getParameter (ids::mix) != nullptr)
    {
        mixAttachment = std::make_unique<SliderAttachment> (processor.parameters, ids::mix, mixSlider);
        // The attachment installs its own text functions, so these must be set after it. The box
        // still shows text made by the old ones until updateText is called.
        mixSlider.textFromValueFunction = [] (double value) { return mixValueToText ((float) value, 0); };
        mixSlider.valueFromTextFunction = [] (const juce::String& text) { return (double) mixTextToValue (text); };
        mixSlider.updateText();
    }
    acceptOnlyTypedNumbers (mixSlider);

    // The buttons share the name "CIRCUIT"; the look and feel passes on the caption to tell them
    // apart. The position in the row is the number given to selectPreamp.
    for (int i = 0; i < (int) preampButtons.size(); ++i)
    {
        auto& button = preampButtons[(std::size_t) i];
        button.setButtonText (texts::preamps[(std::size_t) i].caption);
        button.setName ("CIRCUIT");
        button.setClickingTogglesState (true);
        button.setRadioGroupId (preampRadioGroup);
        button.setTooltip (texts::preamps[(std::size_t) i].tooltip);
        button.onClick = [this, i] { selectPreamp (i); };
        addAndMakeVisible (button);
    }

    // Lights the button that matches the parameter. No notification is sent, so opening the editor
    // does not run selectPreamp as a click would.
    const int selected = roundedChoice (processor.parameters, ids::character, (int) preampButtons.size() - 1);
    for (int i = 0; i < (int) preampButtons.size(); ++i)
        preampButtons[(std::size_t) i].setToggleState (i == selected, juce::dontSendNotification);
    nameFade.show (selected);
}

void DadereRurAudioProcessorEditor::addLowCutAndHeaderToggles()
{
    lowCutFrequencySlider.setSliderStyle (juce::Slider::LinearHorizontal);
    lowCutFrequencySlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, linearTextBoxWidth, linearTextBoxHeight);
    lowCutFrequencySlider.setName ("LOW CUT FREQUENCY");
    lowCutFrequencySlider.setTitle (texts::lowCutFrequencyTitle);
    lowCutFrequencySlider.setTooltip (texts::lowCutFrequencyTooltip);
    lowCutFrequencySlider.setMouseDragSensitivity (knobDragPixels);
    lowCutFrequencySlider.setVelocityModeParameters (velocitySensitivity, velocityThreshold, velocityOffset, true,
                                                     juce::ModifierKeys::shiftModifier);
    addAndMakeVisible (lowCutFrequencySlider);
    if (processor.parameters.getParameter (ids::lowCutFreq) != nullptr)
    {
        lowCutFrequencyAttachment = std::make_unique<SliderAttachment> (processor.parameters, ids::lowCutFreq, lowCutFrequencySlider);
        lowCutFrequencySlider.textFromValueFunction = [] (double value) { return juce::String (value, 1); };
        // Typed text is held to the range: "15" gives 20 and "1000" gives 400. Text without a
        // number reads as 0 and so gives 20.
        lowCutFrequencySlider.valueFromTextFunction = [] (const juce::String& text)
        { return (double) juce::jlimit (lowCutLowestHz, lowCutHighestHz, text.getFloatValue()); };
        // Setting the suffix also refreshes the box, so the text functions above must be in place
        // by now: 80 shows as "80.0 Hz".
        lowCutFrequencySlider.setTextValueSuffix (" Hz");
    }
    acceptOnlyTypedNumbers (lowCutFrequencySlider);
    // Set after the attachment, so the first value taken from the parameter does not run it; the
    // constructor calls followLowCut later.
    lowCutFrequencySlider.onValueChange = [this] { lowCutFrequencyChanged(); };
    lowCutFrequencySlider.onDoubleClick = [this] { restoreLowCutInit(); };

    lowCutButton.setName ("LOW CUT");
    lowCutButton.setTitle (texts::lowCutTitle);
    lowCutButton.setTooltip (texts::lowCutTooltip);
    lowCutButton.setClickingTogglesState (true);
    lowCutButton.onClick = [this] { lowCutButtonClicked(); };
    addAndMakeVisible (lowCutButton);

    // The position of a button is the value written to the parameter, so the second button writes
    // 1. The rows of texts::slopes must therefore keep the order of the parameter's choices, and
    // their captions also select the picture in slopePairFor.
    for (int j = 0; j < (int) slopeButtons.size(); ++j)
    {
        auto& button = slopeButtons[(std::size_t) j];
        button.setName ("SLOPE");
        button.setButtonText (texts::slopes[(std::size_t) j].caption);
        button.setTooltip (texts::slopes[(std::size_t) j].tooltip);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (slopeRadioGroup);
        button.onClick = [this, j] { setParameter (ids::lowCutSlope, (float) j); };
        addAndMakeVisible (button);
    }
    // As with the preamps, the stored slope is shown without a notification, so nothing is written
    // back.
    const int slope = roundedChoice (processor.parameters, ids::lowCutSlope, (int) slopeButtons.size() - 1);
    for (int j = 0; j < (int) slopeButtons.size(); ++j)
        slopeButtons[(std::size_t) j].setToggleState (j == slope, juce::dontSendNotification);

    aliveButton.setName ("HEADER ALIVE");
    aliveButton.setTooltip (texts::aliveTooltip);
    aliveButton.setClickingTogglesState (true);
    // Needs no click handler: its attachment both writes the parameter and follows it, as for GAIN
    // MATCH below.
    addAndMakeVisible (aliveButton);
    if (processor.parameters.getParameter (ids::alive) != nullptr)
        aliveAttachment = std::make_unique<ButtonAttachment> (processor.parameters, ids::alive, aliveButton);

    mixLinkButton.setName ("HEADER MIX LINK");
    mixLinkButton.setTooltip (texts::mixLinkTooltip);
    mixLinkButton.setClickingTogglesState (true);
    // No attachment here: a click goes through mixLinkClicked.
    mixLinkButton.onClick = [this] { mixLinkClicked(); };
    addAndMakeVisible (mixLinkButton);

    gainMatchButton.setName ("GAIN MATCH");
    gainMatchButton.setButtonText ("GAIN MATCH");
    gainMatchButton.setTooltip (texts::gainMatchTooltip);
    gainMatchButton.setClickingTogglesState (true);
    addAndMakeVisible (gainMatchButton);
    if (processor.parameters.getParameter (ids::gainMatch) != nullptr)
        gainMatchAttachment = std::make_unique<ButtonAttachment> (processor.parameters, ids::gainMatch, gainMatchButton);
}

void DadereRurAudioProcessorEditor::loadPictures()
{
    // The three picture sets keep the same order, compact, studio and large, so that one index
    // fits them all.
    mainSurfaces = { picture (DadereRurImages::surfacecompact_png, DadereRurImages::surfacecompact_pngSize),
                     picture (DadereRurImages::surfacestudio_png, DadereRurImages::surfacestudio_pngSize),
                     picture (DadereRurImages::surfacelarge_png, DadereRurImages::surfacelarge_pngSize) };
    detailSurfaces = { picture (DadereRurImages::optionscompact_png, DadereRurImages::optionscompact_pngSize),
                       picture (DadereRurImages::optionsstudio_png, DadereRurImages::optionsstudio_pngSize),
                       picture (DadereRurImages::optionslarge_png, DadereRurImages::optionslarge_pngSize) };
}
} // namespace zarvek
