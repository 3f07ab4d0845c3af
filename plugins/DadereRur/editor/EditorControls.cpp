/*
 * Turns clicks and drags on the editor's controls into parameter changes and console calls. Plain
 * parameter writes pass through setParameter, while the preamp choice and the mix link use
 * processor calls of their own. The low cut exists in two forms, a legacy stepped choice and a
 * continuous one with its own switch, and the handlers here clear the legacy one as soon as the
 * user works the continuous one.
 */
#include "DadereRurAudioProcessorEditor.h"

#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"
#include "ui/options/ConsoleSelector.h"
#include "ui/options/KeldraOptions.h"

namespace zarvek
{
namespace
{
constexpr float lowCutInitHz = 50.0f;
constexpr float on = 1.0f, off = 0.0f;
} // namespace

void DadereRurAudioProcessorEditor::setParameter (const char* parameterId, float plainValue)
{
    processor.setParameterValueWithGesture (parameterId, plainValue);
}

void DadereRurAudioProcessorEditor::selectPreamp (int index)
{
    // Sets "model" and hands the choice to the console's model link.
    processor.shareModelChoice (index);
    repaint();
}

void DadereRurAudioProcessorEditor::lowCutFrequencyChanged()
{
    // A project from before the continuous low cut: touching the frequency moves it over.
    const auto* legacy = processor.parameters.getRawParameterValue (zarvek::pre::ids::lowCut);
    if (legacy != nullptr && legacy->load() > 0.0f)
    {
        // Switched on before the legacy choice is cleared, so the two are not both off in between.
        // With the legacy choice at 3, the first call sets it to 0 and later ones skip this block.
        setParameter (zarvek::pre::ids::lowCutEnabled, on);
        setParameter (zarvek::pre::ids::lowCut, off);
    }
}

void DadereRurAudioProcessorEditor::restoreLowCutInit()
{
    setParameter (zarvek::pre::ids::lowCutEnabled, off);
    setParameter (zarvek::pre::ids::lowCut, off);
    // Written last: if this change reaches lowCutFrequencyChanged() while a legacy choice is still
    // set, that method would switch the cut on again.
    setParameter (zarvek::pre::ids::lowCutFreq, lowCutInitHz);
}

void DadereRurAudioProcessorEditor::lowCutButtonClicked()
{
    // The frequency on show is stored first, so enabling starts from what the user sees.
    setParameter (zarvek::pre::ids::lowCutFreq, (float) lowCutFrequencySlider.getValue());
    setParameter (zarvek::pre::ids::lowCut, off);
    setParameter (zarvek::pre::ids::lowCutEnabled, lowCutButton.getToggleState() ? on : off);
}

void DadereRurAudioProcessorEditor::mixLinkClicked()
{
    // Group 0 means no console is chosen.
    if (processor.currentGroup() != 0)
    {
        processor.setMixLink (mixLinkButton.getToggleState());
        return;
    }

    // Mix link needs a console: let the user pick one.
    mixLinkButton.setToggleState (false, juce::dontSendNotification);
    setOptionsPageOpen (true);
    if (auto* selector = optionsPage->selector.get())
    {
        selector->refresh();
        zarvek::openAfterClick (*this, [selector] { selector->showPopup(); });
    }
}
} // namespace zarvek
