/*
 * Opens and closes the options page and feeds it, and opens the preset menu. optionsPageOpen is
 * the shared state: toggleOptions() flips it, paint() picks its layers by it, and the timer's
 * meter repaints stop while it is set. The timer also calls syncOptionsPage() on each tick, so the
 * page must exist before the timer runs.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "plugins/VuzizaDor/engine/plugin/FactoryPresets.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "ui/help/FlyingHelp.h"
#include "ui/options/KeldraOptions.h"

namespace zarvek
{
using namespace zarvek::bus;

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

    // Synced before it is shown, so the page does not appear with old values.
    syncOptionsPage();
    optionsPage->setVisible (optionsPageOpen);
    optionsPage->toFront (false);
    repaint();
}

void VuzizaDorAudioProcessorEditor::closeOptionsPage()
{
    // Without this check, closing a page that is already closed would open it.
    if (optionsPageOpen)
        toggleOptions();
}

void VuzizaDorAudioProcessorEditor::showPresetMenu()
{
    openPresetMenu (processor, presetManager, factoryPresets, "BUS");
}
} // namespace zarvek
