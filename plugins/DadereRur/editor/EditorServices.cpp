#include "DadereRurAudioProcessorEditor.h"

#include "EditorTexts.h"
#include "plugins/DadereRur/engine/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/FactoryPresets.h"
#include "plugins/DadereRur/engine/ParameterIds.h"
#include "ui/FlyingHelp.h"
#include "ui/KeldraOptions.h"
#include "ui/KeldraPresetMenu.h"
#include "ui/KeldraSavePresetDialog.h"
#include "ui/WarningBox.h"
#include "ui/WindowSize.h"

namespace
{
using namespace zarvek::pre;

const juce::Identifier helpActiveProperty { "zarvekHelpActive" };
const juce::Identifier helpLanguageProperty { "zarvekHelpLanguage" };
constexpr int lastLanguage = 3;

/** The language box's item: 1 for a negative language, else min (language, 3) + 1. */
int languageItemId (int language)
{
    return language < 0 ? 1 : std::min (language, lastLanguage) + 1;
}
} // namespace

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
    fittedWindowSize = zarvek::fittingWindowSize (*this);

    // The largest size up to the one asked for that fits the display; the smallest always.
    int k = requestedSizeIndex;
    while (k > 0 && (zarvek::windowSizes[(std::size_t) k].x > fittedWindowSize.x
                     || zarvek::windowSizes[(std::size_t) k].y > fittedWindowSize.y))
        --k;
    sizeIndex = k;
    setBounds (getX(), getY(), zarvek::windowSizes[(std::size_t) k].x, zarvek::windowSizes[(std::size_t) k].y);

    // The request is stored, not the size in use: a larger display grows the window back.
    if (store)
        settings.setInt (zarvek::EditorSettings::interfaceSizeKey, requestedSizeIndex);
}

void DadereRurAudioProcessorEditor::setColourSet (int colourSet, bool store)
{
    const int c = juce::jlimit (0, zarvek::MetalTint::colourSetCount - 1, colourSet);
    if (c != metalTint.getColourSet())
        metalTint.setColourSet (c);
    optionsPage->colourSetBox.setSelectedId (c + 1, juce::dontSendNotification);
    if (store)
        settings.setInt (zarvek::EditorSettings::colourSetKey, c);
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

void DadereRurAudioProcessorEditor::initialiseServices()
{
    flyingHelp->onActiveChanged = [this] (bool active)
    {
        processor.followHelp = active;
        helpButton.setToggleState (active, juce::dontSendNotification);
        notifyHostOfStateChange();
    };
    flyingHelp->onLanguageChanged = [this] (int language)
    {
        processor.helpLanguage = language;
        optionsPage->languageBox.setSelectedId (languageItemId (language), juce::dontSendNotification);
        notifyHostOfStateChange();
    };
    optionsPage->onHelpLanguageChanged = [this] (int language) { flyingHelp->setLanguage (language, true); };
    optionsPage->onIntroRequested = [this]
    {
        setOptionsPageOpen (false);
        flyingHelp->startTour();
    };
    syncHelpState();
}

void DadereRurAudioProcessorEditor::syncHelpState()
{
    // The processor owns the help state: it outlives this editor and is saved with the project.
    const int language = processor.helpLanguage.load();
    const bool follow = processor.followHelp.load();

    getProperties().set (helpActiveProperty, follow);
    getProperties().set (helpLanguageProperty, language);
    if (language != flyingHelp->getLanguage())
        flyingHelp->setLanguage (language, false);
    optionsPage->languageBox.setSelectedId (languageItemId (language), juce::dontSendNotification);
    if (follow != flyingHelp->isActive())
        flyingHelp->setActive (follow, false);
    helpButton.setToggleState (flyingHelp->isActive(), juce::dontSendNotification);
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
