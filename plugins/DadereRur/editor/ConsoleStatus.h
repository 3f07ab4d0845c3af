#pragma once

#include <juce_core/juce_core.h>

namespace zarvek::pre
{
/** What the console status line is made from, read once per editor tick. */
struct ConsoleStatus
{
    bool inConsole = false;       ///< the instance has a console group
    bool membershipReady = true;  ///< its membership of that console opened
    int liveBusCount = 0;         ///< live BUS slots carrying the group
    bool originalRequested = false;
    juce::String busName;         ///< the strip name of the console's BUS
    bool linkOpen = true;         ///< the console link's segments opened (not so on a full shared memory)
};

/** The status line: the first rule that applies, from an unavailable console to "CONNECTED: <BUS name>". */
juce::String consoleStatusText (const ConsoleStatus& status);
} // namespace zarvek::pre
