#include "DadereRurAudioProcessorEditor.h"

#include "EditorTexts.h"
#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/FactoryPresets.h"
#include "plugins/DadereRur/engine/ParameterIds.h"
#include "ui/EditorPreferences.h"
#include "ui/FlyingHelp.h"
#include "ui/KeldraOptions.h"
#include "ui/KeldraPresetMenu.h"
#include "ui/KeldraSavePresetDialog.h"
#include "ui/WarningBox.h"

using namespace zarvek::pre;

void DadereRurAudioProcessorEditor::setOptionsPageOpen (bool open)
{
    optionsPageOpen = open;
    optionsButton.setToggleState (open, juce::dontSendNotification);
    applyOptionsPageVisibility();
    resized();
    repaint();
}

void DadereRurAudioProcessorEditor::applyOptionsPageVisibility()
{
    const bool main = ! optionsPageOpen;

    consoleStatusLabel.setVisible (main);
    knobs[0].setVisible (main);
    knobs[1].setVisible (main);
    for (auto& button : preampButtons)
        button.setVisible (main);
    lowCutButton.setVisible (main);
    lowCutFrequencySlider.setVisible (main);
    for (auto& button : slopeButtons)
        button.setVisible (main);
    gainMatchButton.setVisible (main);
    mixSlider.setVisible (main);

    // The secondary tone controls live on the options face.
    optionsPage->setVisible (! main);
    knobs[2].setVisible (! main);
    knobs[3].setVisible (! main);

    syncOptionsPage();
}

void DadereRurAudioProcessorEditor::syncOptionsPage()
{
    optionsPage->syncControls (sizeIndex, processor.getRealtimeQuality(), processor.getBounceQuality());
}

void DadereRurAudioProcessorEditor::setInterfaceSize (int newSizeIndex, bool store)
{
    requestedSizeIndex = juce::jlimit (0, 2, newSizeIndex);
    sizeIndex = zarvek::fitWindowSize (*this, requestedSizeIndex, fittedWindowSize);
    if (store)
        settings.setInt (zarvek::EditorSettings::interfaceSizeKey, requestedSizeIndex);
}

void DadereRurAudioProcessorEditor::setColourSet (int colourSet, bool store)
{
    zarvek::chooseColourSet (metalTint, optionsPage->colourSetBox, settings, colourSet, store);
    repaint();
}

void DadereRurAudioProcessorEditor::realtimeQualityChosen (int choice)
{
    // ECO is a parameter of its own; NORMAL and HIGH are the two realtime choices.
    constexpr int highestRealtimeChoice = 1;
    if (choice > 0)
    {
        setParameter (ids::realtimeQuality, (float) std::min (choice - 1, highestRealtimeChoice));
        setParameter (ids::eco, 0.0f);
    }
    else
    {
        setParameter (ids::eco, 1.0f);
    }
    syncOptionsPage();
}

void DadereRurAudioProcessorEditor::consoleChosen (std::uint64_t group)
{
    processor.setConsoleGroup (group);
    if (group != 0)
        processor.setMixLink (true);
    notifyHostOfStateChange();
}

void DadereRurAudioProcessorEditor::notifyHostOfStateChange()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

zarvek::EditorHelp DadereRurAudioProcessorEditor::help()
{
    return { *this, *flyingHelp, *optionsPage, helpButton, processor.followHelp, processor.helpLanguage };
}

void DadereRurAudioProcessorEditor::initialiseServices()
{
    help().connect ([this] { notifyHostOfStateChange(); }, [this] { setOptionsPageOpen (false); });
}

void DadereRurAudioProcessorEditor::syncHelpState()
{
    help().sync();
}

void DadereRurAudioProcessorEditor::showPresetMenu()
{
    zarvek::KeldraPresetMenu::show (*this, presetButton, processor, presetManager, factoryPresets,
                                    [this] { showSavePresetDialog(); });
}

void DadereRurAudioProcessorEditor::showSavePresetDialog()
{
    savePresetDialog = std::make_unique<zarvek::KeldraSavePresetDialog> (
        *this, "PRE", [this] (const juce::String& name) { savePresetNamed (name); });
    savePresetDialog->open();
}

void DadereRurAudioProcessorEditor::savePresetNamed (const juce::String& name)
{
    juce::String savedName;
    if (const auto message = presetManager.savePreset (name, savedName); message.isNotEmpty())
        zarvek::showWarningBox (texts::saveFailedTitle, message, this);
}

bool DadereRurAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown() && optionsPageOpen)
    {
        setOptionsPageOpen (false);
        return true;
    }
    return false;
}
