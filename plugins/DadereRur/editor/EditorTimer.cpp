/*
 * Brings the editor's controls, lamps, meters and console text into line with the processor on
 * each timer tick. Values flow one way, from parameters and processor meters to the widgets;
 * toggles, the slider value and the label text are set with dontSendNotification, so following a
 * value does not write it back. The callback picks the areas to repaint from what its earlier
 * steps return, so those steps run before the repaint block.
 */
#include "DadereRurAudioProcessorEditor.h"

#include "ConsoleStatus.h"
#include "DesignGeometry.h"
#include "EditorTexts.h"
#include "ZarvekLookAndFeel.h"
#include "plugins/DadereRur/engine/plugin/DadereRurAudioProcessor.h"
#include "plugins/DadereRur/engine/parameters/ParameterIds.h"

namespace zarvek
{
namespace
{
using namespace zarvek::pre;

// At 33 ms per tick the shown peak falls about 28 dB a second.
constexpr float peakFallPerTick = 0.9f;
// Raw switch parameters are floats, so above one half counts as on.
constexpr float switchedOn = 0.5f;

// An unknown id reads as 0, which the callers take as off or as the first choice.
float rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

void DadereRurAudioProcessorEditor::timerCallback()
{
    followDisplaySize();
    syncHelpState();

    gainMatchLamp.update (gainMatchButton, rawValue (processor.parameters, ids::gainMatch) > switchedOn,
                           processor.matchResultCount.load(), processor.matchSucceeded.load());

    // Runs before updateConsoleStatus, so the label reads the console after this tick's call.
    processor.maintainConsole();
    updateConsoleStatus();
    syncOptionsPage();

    const bool nameChanged = followPreamp();
    followLowCut();
    const int slope = juce::jlimit (0, 2, juce::roundToInt (rawValue (processor.parameters, ids::lowCutSlope)));
    for (int j = 0; j < (int) slopeButtons.size(); ++j)
        slopeButtons[(std::size_t) j].setToggleState (j == slope, juce::dontSendNotification);
    updateMixLinkLamp();

    // A louder peak shows at once, while a quieter one lets the shown value shrink by a tenth: 1.0
    // over a silent meter goes 0.9, 0.81, 0.729.
    inputPeakShown = std::max (peakFallPerTick * inputPeakShown, processor.inputPeakMeter.load());
    outputPeakShown = std::max (peakFallPerTick * outputPeakShown, processor.outputPeakMeter.load());
    const bool headerChanged = signatureBreath.update (std::max (inputPeakShown, outputPeakShown));

    repaintDesignArea (design::lowerControlRow.toRectangle());
    for (const auto& meter : design::meterRepaintAreas)
        repaintDesignArea (meter.toRectangle());
    if (headerChanged || rawValue (processor.parameters, ids::alive) > switchedOn)
        repaintDesignArea (design::signatureMark.toRectangle());
    if (nameChanged)
        repaintDesignArea (design::nameDisplay.toRectangle());
}

void DadereRurAudioProcessorEditor::updateConsoleStatus()
{
    // One view feeds all the fields, so the text cannot mix two console states.
    const auto console = processor.viewConsole();

    ConsoleStatus status;
    status.inConsole = console.group != 0;
    status.membershipReady = console.membershipReady;
    status.linkOpen = console.linkOpen;
    status.liveBusCount = console.compare.busCount;
    status.originalRequested = console.compare.original;
    status.busName = console.busName;

    consoleStatusLabel.setText (consoleStatusText (status), juce::dontSendNotification);
}

bool DadereRurAudioProcessorEditor::followPreamp()
{
    const int index = juce::jlimit (0, (int) preampButtons.size() - 1, juce::roundToInt (rawValue (processor.parameters, ids::character)));
    // Also true on the tick that ends the fade, so the finished name gets painted.
    const bool changed = nameFade.update (index, now());
    for (int i = 0; i < (int) preampButtons.size(); ++i)
        preampButtons[(std::size_t) i].setToggleState (i == index, juce::dontSendNotification);
    return changed;
}

void DadereRurAudioProcessorEditor::followLowCut()
{
    // Choice 0 of the stepped parameter is off. The clamp keeps a larger value inside the table.
    const int legacy = juce::jlimit (0, (int) texts::legacyLowCutHz.size() - 1,
                                     juce::roundToInt (rawValue (processor.parameters, ids::lowCut)));
    bool enabled = rawValue (processor.parameters, ids::lowCutEnabled) > switchedOn;

    // An old project's stepped low cut shows as the continuous one, without writing a parameter.
    if (! enabled && legacy >= 1)
    {
        lowCutFrequencySlider.setValue (texts::legacyLowCutHz[(std::size_t) legacy], juce::dontSendNotification);
        enabled = true;
    }

    lowCutButton.setToggleState (enabled, juce::dontSendNotification);
    lowCutFrequencySlider.getProperties().set (ZarvekLookAndFeel::trackLitProperty, enabled);
    const juce::String text = enabled ? "ON" : "OFF";
    // Compared first, so a tick without a change neither sets the text nor repaints.
    if (lowCutButton.getButtonText() != text)
    {
        lowCutButton.setButtonText (text);
        lowCutButton.repaint();
    }
}

void DadereRurAudioProcessorEditor::updateMixLinkLamp()
{
    // The lamp shows the processor's answer, not the last click.
    const bool lit = processor.isMixLinkActive();

    mixLinkButton.setToggleState (lit, juce::dontSendNotification);
    if (mixLinkButton.getButtonText() != "MIX LINK")
        mixLinkButton.setButtonText ("MIX LINK");
}
} // namespace zarvek
