#pragma once

#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvek
{
/** Turns the one-shot gain-match button into a status display: "MATCHING" with
    a blinking lamp while the processor measures, then "DONE" (lamp lit) or
    "NO SIGNAL" (dark) for 2.2 s, then "LEVEL MATCH". The lit state lives on
    the button as the property "matchLamp" for the look-and-feel to paint.
    Message thread only. */
class GainMatchLamp
{
public:
    explicit GainMatchLamp (UiClock clock = highResolutionMilliseconds);

    static constexpr double resultHoldMs = 2200.0;
    static constexpr double blinkHalfPeriodMs = 350.0;
    static constexpr const char* lampProperty = "matchLamp";

    /** From the editor's timer: matching is the one-shot parameter's state, the
        counter and flag the processor's last result. Repaints the button only
        when its text or lamp changes. */
    void update (juce::Button& button, bool matching, int resultCounter, bool success);

private:
    UiClock now;
    int lastResultCounter = 0; // 0, so an editor opened after a match still shows it
    double holdUntilMs = 0.0;
    bool lastSuccess = false;
};

/** The match button: plate, lamp (lit by "matchLamp" or while held down) and caption. */
void paintMatchLamp (juce::Graphics& g, juce::Button& button, const juce::Image& plate, bool highlighted, bool down);
} // namespace zarvek
