#include "ConsoleStatus.h"

namespace zarvek::pre
{
namespace
{
    constexpr int shownBusNameLength = 20;
}

juce::String consoleStatusText (const ConsoleStatus& status)
{
    // Without its link the PRE plays on alone: no console can be joined until the link opens.
    if (! status.linkOpen || (status.inConsole && ! status.membershipReady))
        return "CONSOLE: UNAVAILABLE";
    if (status.originalRequested)
        return "CONSOLE: ORIGINAL";
    if (status.liveBusCount >= 2)
        return "CONSOLE: DUPLICATE BUS";
    if (! status.inConsole)
        return "CONNECT IN BUS";
    if (status.liveBusCount == 0)
        return "CONSOLE: BUS MISSING";
    return "CONNECTED: " + status.busName.substring (0, shownBusNameLength);
}
} // namespace zarvek::pre
