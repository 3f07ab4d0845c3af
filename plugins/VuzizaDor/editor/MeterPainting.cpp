/*
 * Draws the two side meters and the scoreboard, and gathers the processor's readings for the
 * latter. paint() calls the painters with pixel rectangles from the current layout. The timer
 * builds its columns with the same functions, SideMeterColumn::of() and scoreboardColumns(), to
 * decide when a repaint is due, so a change in how columns are formed reaches both sides.
 */
#include "VuzizaDorAudioProcessorEditor.h"

#include "plugins/VuzizaDor/engine/parameters/ParameterIds.h"
#include "plugins/VuzizaDor/engine/plugin/VuzizaDorAudioProcessor.h"
#include "ui/painting/KitColours.h"
#include "ui/painting/Painters.h"
#include "ui/options/WindowSize.h"

namespace zarvek
{
namespace
{
using namespace zarvek::bus;

// Side meter proportions: insets, gaps and segment opacities.
constexpr float meterInsetX = 0.22f, meterInsetY = 0.075f;
// Gaps scale with the meter but keep a minimum in pixels, so segments stay apart in a small
// window.
constexpr float segmentGapFraction = 0.009f, smallestSegmentGap = 1.0f;
constexpr float columnGapFraction = 0.16f, smallestColumnGap = 2.0f;
constexpr float denseOpacity = 0.48f, litOpacity = 0.98f, darkOpacity = 0.72f;
constexpr float tipInsetX = 0.06f, tipInsetY = 0.12f, tipCorner = 1.0f;
const juce::Colour holdTipColour = juce::Colour (0xffeeb770).withAlpha ((juce::uint8) 0xf5);

// The values are indices into ledImages, so their order must match the order of the pictures
// there.
enum LedPicture
{
    darkLed,
    greenLed
};

// Scoreboard rows, as fractions of its height, and fonts in design units.
constexpr float labelTop = 0.08f, labelHeight = 0.43f, valueTop = 0.48f, valueHeight = 0.40f;
constexpr float labelFontHeight = 16.0f, valueFontHeight = 21.0f;
// The smallest horizontal scale drawFittedText() may use to fit a text on its one line.
constexpr float labelSqueeze = 0.92f, valueSqueeze = 0.86f;
constexpr int columnCount = 4;
} // namespace

// Draws two columns of stacked segments, one per channel. For an area 100 wide and 200 high the
// insets are 22 and 15, leaving 56 by 170; the column gap is 8.96, so each column is 23.52 wide.
void VuzizaDorAudioProcessorEditor::paintSideMeter (juce::Graphics& g, juce::Rectangle<float> area,
                                                    const std::array<float, 2>& peak, const std::array<float, 2>& rms,
                                                    const std::array<float, 2>& hold) const
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float px = meterInsetX * w, left = x + px;
    const float iw = std::max (0.0f, std::max (0.0f, x + w - left) - px);
    const float py = meterInsetY * h, top = y + py;
    const float ih = std::max (0.0f, std::max (0.0f, y + h - top) - py);
    const float bottom = top + ih;

    constexpr int segments = SideMeterColumn::segmentCount;
    const float gy = std::max (segmentGapFraction * ih, smallestSegmentGap);
    const float gx = std::max (columnGapFraction * iw, smallestColumnGap);
    const float cw = (iw - gx) / 2.0f;
    // n segments have n - 1 gaps between them, so the stack fills the inner height exactly.
    const float sh = (ih - (float) (segments - 1) * gy) / (float) segments;

    for (std::size_t c = 0; c < 2; ++c)
    {
        const float cx = left + (float) c * (gx + cw);
        const auto column = SideMeterColumn::of (peak[c], rms[c], hold[c]);

        for (int k = 0; k < segments; ++k)
        {
            // Segments count upwards: k = 0 rests on the bottom edge and the last one touches the
            // top.
            const juce::Rectangle<float> segment (cx, bottom - (float) (k + 1) * sh - (float) k * gy, cw, sh);
            if (const auto& led = ledImages[k < column.lit ? greenLed : darkLed]; led.isValid())
            {
                // The dense test comes first because dense segments are normally lit as well. With
                // dense 12 and lit 20, segments 0 to 11 are green at 0.48, 12 to 19 green at 0.98,
                // and the rest dark at 0.72.
                g.setOpacity (k < column.dense ? denseOpacity : (k < column.lit ? litOpacity : darkOpacity));
                g.drawImage (led, segment, juce::RectanglePlacement::stretchToFit);
                // Opacity is state of the Graphics object and would otherwise carry over to later
                // images.
                g.setOpacity (1.0f);
            }

            // Drawn after the LED so that the tip lies on top of it.
            if (k == column.holdSegment && column.showsHold)
            {
                g.setColour (holdTipColour);
                const float insetY = std::max (tipInsetY * sh, 0.0f);
                g.fillRoundedRectangle (segment.getX() + tipInsetX * cw, segment.getY() + insetY,
                                        std::max (0.0f, cw - 2.0f * tipInsetX * cw), std::max (0.0f, sh - 2.0f * insetY),
                                        tipCorner);
            }
        }
    }
}

// Loads the values one by one, so they need not all stem from the same audio block. The linked
// count is the copy that followMeters() took.
ScoreboardReading VuzizaDorAudioProcessorEditor::readScoreboard() const
{
    ScoreboardReading r;
    r.maxPeakDb = processor.maxPeakDb.load();
    r.outputRmsDb = processor.outputRmsDb.load();
    r.crestDb = processor.crestDb.load();
    r.correlation = processor.correlation.load();
    r.loudnessMomentary = processor.loudnessMomentary.load();
    r.loudnessShortTerm = processor.loudnessShortTerm.load();
    r.loudnessIntegrated = processor.loudnessIntegrated.load();
    r.glueReductionDb = processor.glueReductionDb.load();
    r.stereoWidthDb = processor.stereoWidthDb.load();
    r.balanceDb = processor.balanceDb.load();
    r.linkedPreCount = linkedPreCountShown;
    return r;
}

void VuzizaDorAudioProcessorEditor::paintScoreboard (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Read again at paint time, so the text may be slightly newer than the columns the timer
    // compared.
    const auto columns = scoreboardColumns (meterViewIndex (rawValue (ids::meterView)), readScoreboard());

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float cw = w / (float) columnCount;
    const float s = zarvek::designScale (getWidth());
    const auto labelFont = zarvek::makeUiFont (zarvek::uiFontMono, labelFontHeight * s, juce::Font::bold);
    const auto valueFont = zarvek::makeUiFont (zarvek::uiFontMono, valueFontHeight * s, juce::Font::bold);

    for (int i = 0; i < columnCount; ++i)
    {
        const auto& column = columns[(std::size_t) i];
        // Rounded from the exact position, so errors do not add up: at x = 0 and width 249 the
        // last column starts at 187, where three rounded widths of 62 would give 186.
        const int cx = juce::roundToInt (x + (float) i * cw);
        const int width = juce::roundToInt (cw);
        // With a height of 100 the label box runs from 8 to 51 and the value box from 48 to 88.
        // They overlap slightly, but the texts are centred in them.
        const juce::Rectangle<int> labelCell (cx, juce::roundToInt (y + std::round (labelTop * h)), width,
                                              juce::roundToInt (labelHeight * h));
        const juce::Rectangle<int> valueCell (cx, juce::roundToInt (y + std::round (valueTop * h)), width,
                                              juce::roundToInt (valueHeight * h));

        g.setColour (zarvek::kit::ivory);
        g.setFont (labelFont);
        g.drawFittedText (column.label, labelCell, juce::Justification::centred, 1, labelSqueeze);

        g.setColour (column.accent ? zarvek::kit::amber : zarvek::kit::displayCyan);
        g.setFont (valueFont);
        g.drawFittedText (column.value, valueCell, juce::Justification::centred, 1, valueSqueeze);
    }
}
} // namespace zarvek
