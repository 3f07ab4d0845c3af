#pragma once

namespace zarvek::pre
{
/** How a change of preamp brings its incoming voice in, in samples: how long the
    voice warms up unheard before the crossfade, and how long before the crossfade
    each part of it starts to play what the voices heard (IncomingPriming). */
struct ChangePlan
{
    int warmUp = 1;
    int kernelSpan = 1; ///< its equaliser and kernel at the host's rate
    int modelSpan = 0;  ///< its model beside them
    int voiceSpan = 0;  ///< the whole voice, as it will play

    /** For a change in a block rendered at this quality (0 ECO, 1 NORMAL, 2 HIGH),
        offline or in realtime, at the rate. */
    static ChangePlan forBlock (double sampleRate, int quality, bool offline) noexcept;
    /** The longest kernel span of any plan at the rate: how far back a change reads. */
    static int longestReach (double sampleRate) noexcept;
};
} // namespace zarvek::pre
