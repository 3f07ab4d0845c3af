#pragma once

#include "console/Connection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zarvek::test
{
/** A BUS and its PREs in this process as their processors run them: blocks on the audio
    side, housekeeping on the message side. The BUS leads the group, named "Mix", and sends
    its PREs a PRE DRIVE; the first PRE is "Keys". */
struct InProcessConsole
{
    static constexpr float level = 0.25f;
    static constexpr float preDriveDb = 9.0f;

    explicit InProcessConsole (std::uint64_t group);

    console::Connection& addPre (const juce::String& name);

    /** One block of each instance: every PRE sends its level, the BUS sums them; how many it counted. */
    int countedLoads();

    /** Everything the segments carry works: every instance's link is open, the BUS lists every
        PRE with its disconnect and model-link entries, each PRE is ready in the console of the
        one BUS in the A/B state it asked for, hears its tone, and its level is counted. */
    bool works (bool originalRequested = false);

    /** Housekeeping of every instance, each on a thread of its own, at the same time: as
        instances in several processes notice the same damage. */
    void maintainAtOnce();

    /** Housekeeping of every instance, one after another, as each processor's timer runs it. */
    void maintain();

    const std::uint64_t group;
    console::Connection bus { console::Role::bus };
    std::vector<std::unique_ptr<console::Connection>> pres;
};
} // namespace zarvek::test
