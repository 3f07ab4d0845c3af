#include "VuzizaDorAudioProcessorEditor.h"

#include "EditorTexts.h"
#include "plugins/VuzizaDor/engine/FactoryPresets.h"
#include "plugins/VuzizaDor/engine/ParameterIds.h"
#include "plugins/VuzizaDor/engine/VuzizaDorAudioProcessor.h"
#include "ui/EditorPreferences.h"
#include "ui/FlyingHelp.h"
#include "ui/KeldraOptions.h"
#include "ui/KeldraPresetMenu.h"
#include "ui/KeldraSavePresetDialog.h"
#include "ui/WarningBox.h"

using namespace zarvek::bus;

zarvek::EditorHelp VuzizaDorAudioProcessorEditor::help()
{
    return { *this, *flyingHelp, *optionsPage, helpButton, processor.followHelp, processor.helpLanguage };
}

void VuzizaDorAudioProcessorEditor::initialiseServices()
{
    help().connect ([this] { notifyHostOfStateChange(); },
                    [this]
                    {
                        if (optionsPageOpen)
                            toggleOptions();
                    });
}

void VuzizaDorAudioProcessorEditor::syncHelpState()
{
    help().sync();
}

void VuzizaDorAudioProcessorEditor::notifyHostOfStateChange()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void VuzizaDorAudioProcessorEditor::syncOptionsPage()
{
    optionsPage->syncControls (sizeIndex, processor.getRealtimeQuality(), processor.getBounceQuality(),
                               juce::roundToInt (rawValue (ids::breathe)));
}

void VuzizaDorAudioProcessorEditor::toggleOptions()
{
    optionsPageOpen = ! optionsPageOpen;
    optionsButton.setToggleState (optionsPageOpen, juce::dontSendNotification);

    // The header stays; the face beneath it gives way to the page.
    const std::array<const juce::Component*, 8> staying { optionsPage.get(), flyingHelp.get(), &presetButton, &aliveButton,
                                                          &mixLinkButton, &optionsButton, &helpButton, &productButton };
    for (auto* child : getChildren())
        if (std::find (staying.begin(), staying.end(), child) == staying.end())
            child->setVisible (! optionsPageOpen);

    syncOptionsPage();
    optionsPage->setVisible (optionsPageOpen);
    optionsPage->toFront (false);
    repaint();
}

void VuzizaDorAudioProcessorEditor::setColourSet (int index, bool store)
{
    zarvek::chooseColourSet (metalTint, optionsPage->colourSetBox, settings, index, store);
    repaint();
}

void VuzizaDorAudioProcessorEditor::setInterfaceSize (int index, bool store)
{
    requestedSizeIndex = juce::jlimit (0, 2, index);
    sizeIndex = zarvek::fitWindowSize (*this, requestedSizeIndex, fittedWindowSize);
    if (store)
        settings.setInt (zarvek::EditorSettings::interfaceSizeKey, requestedSizeIndex);
}

void VuzizaDorAudioProcessorEditor::showPresetMenu()
{
    zarvek::KeldraPresetMenu::show (*this, presetButton, processor, presetManager, factoryPresets,
                                    [this] { showSavePresetDialog(); });
}

void VuzizaDorAudioProcessorEditor::showSavePresetDialog()
{
    savePresetDialog = std::make_unique<zarvek::KeldraSavePresetDialog> (*this, "BUS", [this] (const juce::String& name)
    {
        juce::String savedName;
        if (const auto message = presetManager.savePreset (name, savedName); message.isNotEmpty())
            zarvek::showWarningBox (texts::saveFailedTitle, message, this);
    });
    savePresetDialog->open();
}

bool VuzizaDorAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown() && optionsPageOpen)
    {
        toggleOptions();
        return true;
    }
    return false;
}
