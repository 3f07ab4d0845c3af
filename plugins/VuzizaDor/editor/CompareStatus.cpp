/*
 * Turns one snapshot of the console into the texts of the compare strip. The status line checks
 * its conditions in a fixed order and reports the first that applies, so the PRE counts appear
 * only once those checks are passed. The state text and button title go by usable() instead.
 */
#include "CompareStatus.h"

namespace zarvek::console
{
juce::String compareStatusText (const CompareStatus& s)
{
    if (s.group == 0)
        return "Choose a console in OPTIONS";
    if (! s.membershipAvailable)
        return "Console unavailable";
    if (! s.toneOk)
        return "PRE DRIVE / ALIVE unavailable";
    if (s.liveBusCount >= 2)
        return "Duplicate BUS: new console in OPTIONS";
    if (s.total == 0)
        return "Click CONNECT to add your PREs";

    // With 6 PREs in total, 5 alive and 3 acknowledged the line ends in "2 PENDING"; once all 5
    // have acknowledged it ends in "5 PROCESSING".
    const int pending = s.alive - s.acknowledged;
    const auto detail = pending > 0 ? juce::String (pending) + " PENDING" : juce::String (s.alive) + " PROCESSING";
    return juce::String (s.total) + " PREs CONNECTED - " + detail;
}

juce::String compareStateText (const CompareStatus& s)
{
    if (! s.usable())
        return "UNAVAILABLE";
    return s.originalRequested ? "ORIGINAL" : "PROCESSED";
}

juce::String compareButtonTitle (const CompareStatus& s)
{
    // The unusable case has its own lower-case word here instead of the state text's
    // "UNAVAILABLE".
    return "Console A/B: " + (s.usable() ? compareStateText (s) : juce::String ("unavailable"));
}

juce::String compareStatusTooltip (const CompareStatus& s)
{
    // The slots explain a missing tone only where the console itself is there.
    if (s.toneOk || ! s.membershipAvailable)
        return "Console membership survives stopped playback. Processing shows recent callbacks; "
               "pending shows an unconfirmed A/B change.";
    return "All 32 BUS tone-control slots are in use, including disconnected BUS instances. "
           "Close an unused BUS, then reopen this BUS to enable PRE DRIVE and PRE ALIVE.";
}
} // namespace zarvek::console
