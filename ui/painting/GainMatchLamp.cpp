/*
 * Shows the gain match in two halves that meet only in the button itself: update turns clock,
 * parameter and result into a caption and a lamp property, and paintMatchLamp reads both back when
 * the button is drawn. The blink and the end of a hold appear only when update is called again.
 */
#include "ui/painting/GainMatchLamp.h"

#include "ui/painting/Painters.h"

#include <cmath>

namespace zarvek
{
GainMatchLamp::GainMatchLamp (UiClock clock) : now (std::move (clock)) {}

void GainMatchLamp::update (juce::Button& button, bool matching, int resultCounter, bool success)
{
    const double t = now();
    if (resultCounter != lastResultCounter)
    {
        lastResultCounter = resultCounter;
        holdUntilMs = t + resultHoldMs;
        lastSuccess = success;
    }

    juce::String text = "LEVEL MATCH";
    bool lit = false;
    if (matching)
    {
        text = "MATCHING";
        // Even half periods are lit: at 800 ms, 800 / 350 floors to 2, lit; at 1100 ms it floors
        // to 3, dark.
        lit = ((long long) std::floor (t / blinkHalfPeriodMs)) % 2 == 0;
    }
    else if (t < holdUntilMs)
    {
        text = lastSuccess ? "DONE" : "NO SIGNAL";
        lit = lastSuccess;
    }

    // An absent property reads as dark.
    const bool shownLit = button.getProperties()[lampProperty];
    if (button.getButtonText() == text && shownLit == lit)
        return;

    button.setButtonText (text);
    button.getProperties().set (lampProperty, lit);
    button.repaint();
}

void paintMatchLamp (juce::Graphics& g, juce::Button& button, const juce::Image& plate, bool highlighted, bool down)
{
    const auto area = button.getLocalBounds().toFloat();
    if (plate.isValid())
        g.drawImage (plate, area, juce::RectanglePlacement::stretchToFit);

    const bool lit = (bool) button.getProperties()[GainMatchLamp::lampProperty] || down;
    paintMetalPlate (g, area, lit, highlighted, plateLampOffset (area));
    paintPlateCaption (g, area, button.getButtonText());
}
} // namespace zarvek
