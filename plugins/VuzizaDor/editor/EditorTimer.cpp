/*
 * Brings the editor up to date on each timer tick. timerCallback() smooths the processor's meter
 * values into the shown ones, then repaints the areas whose picture would differ. followMeters()
 * has to run before the signature update and the repaint check, since both work on the smoothed
 * values.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "CompareStrip.h"
#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "ui/HeaderLayout.h"

namespace zarvek
{
namespace
{
using namespace zarvek::bus;

// Per-tick ballistics of the side meters (33 ms ticks).
constexpr float peakFollow = 0.32f;
// From 0 towards a steady 1, RMS shows 0.12 and then 0.2256, while peak shows 0.32 and then
// 0.5376.
constexpr float rmsFollow = 0.12f;
// A held 1.0 falls to about half in 46 ticks, roughly 1.5 seconds.
constexpr float holdDecay = 0.985f;
constexpr float switchedOn = 0.5f;

void follow (float& shown, float target, float coefficient)
{
    shown += (target - shown) * coefficient;
}

std::array<SideMeterColumn, 2> columnsOf (const std::array<float, 2>& peak, const std::array<float, 2>& rms,
                                          const std::array<float, 2>& hold)
{
    return { SideMeterColumn::of (peak[0], rms[0], hold[0]), SideMeterColumn::of (peak[1], rms[1], hold[1]) };
}
} // namespace

void VuzizaDorAudioProcessorEditor::timerCallback()
{
    followDisplaySize();
    syncHelpState();
    gainMatchLamp.update (gainMatchButton, rawValue (ids::gainMatch) > switchedOn, processor.gainMatchCount.load(),
                           processor.gainMatchSucceeded.load());
    processor.maintainConsole();
    compareStrip->refreshStatus();
    syncOptionsPage();
    followMeters();
    // Uses the louder output channel as smoothed in this tick; the result decides whether the
    // header mark is repainted.
    const bool signatureChanged = signatureBreath.update (std::max (outputPeakShown[0], outputPeakShown[1]));
    followCharacter();
    repaintWhatChanged (signatureChanged);
}

void VuzizaDorAudioProcessorEditor::followMeters()
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        follow (inputPeakShown[c], processor.inputPeak[c].load(), peakFollow);
        follow (inputRmsShown[c], processor.inputRms[c].load(), rmsFollow);
        follow (outputPeakShown[c], processor.outputPeak[c].load(), peakFollow);
        follow (outputRmsShown[c], processor.outputRms[c].load(), rmsFollow);
        // The shown peak is updated first, so the hold never falls below the bar it sits on.
        inputPeakHold[c] = std::max (inputPeakHold[c] * holdDecay, inputPeakShown[c]);
        outputPeakHold[c] = std::max (outputPeakHold[c] * holdDecay, outputPeakShown[c]);
    }
    // Kept as a copy for readScoreboard(), so the count changes only on a tick.
    linkedPreCountShown = processor.linkedPreCount.load();
}

void VuzizaDorAudioProcessorEditor::followCharacter()
{
    // A character set by the host, a preset or automation shows at the next tick.
    const int index = juce::jlimit (0, (int) characterButtons.size() - 1, juce::roundToInt (rawValue (ids::character)));
    for (int i = 0; i < (int) characterButtons.size(); ++i)
        characterButtons[(std::size_t) i].setToggleState (i == index, juce::dontSendNotification);
}

void VuzizaDorAudioProcessorEditor::repaintWhatChanged (bool signatureChanged)
{
    // The surfaces are full-window pictures: repainting them every tick would
    // redraw the whole window thirty times a second for an idle editor.
    if (! optionsPageOpen)
    {
        // While the page is open the shown columns are left as they were; toggleOptions() repaints
        // the whole window when it closes.
        const auto& row = currentLayout();
        if (const auto columns = columnsOf (inputPeakShown, inputRmsShown, inputPeakHold); columns != shownInputColumns)
        {
            shownInputColumns = columns;
            repaint (row[BusLayout::inputMeter]);
        }
        if (const auto columns = columnsOf (outputPeakShown, outputRmsShown, outputPeakHold); columns != shownOutputColumns)
        {
            shownOutputColumns = columns;
            repaint (row[BusLayout::outputMeter]);
        }
        // Not const, so that the new columns can be moved into shownScoreboard after the
        // comparison.
        if (auto board = scoreboardColumns (meterViewIndex (rawValue (ids::meterView)), readScoreboard()); board != shownScoreboard)
        {
            shownScoreboard = std::move (board);
            repaint (row[BusLayout::scoreboard]);
        }
    }

    // Outside the options check because the header stays visible there. The ALIVE state is
    // compared too, since paint() passes it to the signature.
    const bool alive = aliveButton.getToggleState();
    if (signatureChanged || alive != shownAlive)
        repaint (zarvek::headerLayoutFor (getWidth()).mark);
    shownAlive = alive;
}
} // namespace zarvek
