#include "DadereRurAudioProcessorEditor.h"

#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/plugin/FactoryPresets.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace zarvek
{
using namespace zarvek::pre;

void DadereRurAudioProcessorEditor::setOptionsPageOpen (bool open)
{
    optionsPageOpen = open;
    optionsButton.setToggleState (open, juce::dontSendNotification);
    applyOptionsPageVisibility();
    resized();
    repaint();
}

void DadereRurAudioProcessorEditor::closeOptionsPage()
{
    setOptionsPageOpen (false);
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

    // The secondary tone controls live on the options face. The page lies above
    // them: its own controls take the clicks where a knob's square reaches under
    // them (TEXTURE's under CLOSE's left third), the knobs take the rest.
    optionsPage->setVisible (! main);
    knobs[2].setVisible (! main);
    knobs[3].setVisible (! main);
    if (optionsPageOpen)
    {
        optionsPage->toFront (false);
        if (flyingHelp->isVisible())
            flyingHelp->toFront (false);
    }

    syncOptionsPage();
}

void DadereRurAudioProcessorEditor::syncOptionsPage()
{
    optionsPage->syncControls (sizeIndex, processor.getRealtimeQuality(), processor.getBounceQuality());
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

void DadereRurAudioProcessorEditor::showPresetMenu()
{
    openPresetMenu (processor, presetManager, factoryPresets, "PRE");
}
} // namespace zarvek
