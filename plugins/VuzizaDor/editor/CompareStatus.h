#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zarvek::console
{
/** What the compare strip knows of its console at one refresh. */
struct CompareStatus
{
    std::uint64_t group = 0;       ///< the BUS's current console, 0 for none
    bool membershipAvailable = false; ///< the membership is ready and the console link's segments opened
    bool toneOk = false;           ///< the BUS holds a tone slot
    int liveBusCount = 0;          ///< live BUS compare slots of the group
    bool originalRequested = false;
    int total = 0, alive = 0, acknowledged = 0; ///< the console's PREs

    /** Console, membership and tone slot are there, and this is the group's only BUS. */
    bool usable() const { return group != 0 && membershipAvailable && toneOk && liveBusCount == 1; }
};

/** The one-line status of the strip's dot-matrix read-out. */
juce::String compareStatusText (const CompareStatus& status);

/** "PROCESSED" or "ORIGINAL" when usable, else "UNAVAILABLE". */
juce::String compareStateText (const CompareStatus& status);

/** The help title of the A/B button: "Console A/B: " and the state, or "unavailable". */
juce::String compareButtonTitle (const CompareStatus& status);

/** Why the status reads as it does, for its tooltip. */
juce::String compareStatusTooltip (const CompareStatus& status);
} // namespace zarvek::console
