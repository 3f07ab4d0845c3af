#include "ChangePlan.h"

#include <algorithm>
#include <cmath>

namespace zarvek::pre
{
namespace
{
    struct PlanSeconds
    {
        double warmUp, kernelSpan, modelSpan, voiceSpan;
    };

    /** The kernel path's oversamplers and delay settle in a few milliseconds: the
        whole voice plays the last 12 ms before the crossfade (6 ms in realtime).
        The kernel's slowest memories (its DC blocker at 7 Hz, "TR"'s level, the
        180 ms releases of the envelopes it takes over from the voice heard) need
        0.1 s to leave the incoming character within -60 dB of its own sound where
        a model plays beside it; at ECO, where the kernels alone play and two
        characters can sound as close as -55 dB, 0.4 s. The models remember about
        0.13 s: what they heard more than 90 ms before the crossfade moves their
        output by -58 dB or less after it, more than 60 ms before by -48 dB or less
        (right after a loud transient; -58 dB elsewhere).
        Offline the incoming character is heard half way 7.5 ms after its request.
        In realtime, where the model's 60 ms are most of the work, it is spread over
        a warm-up of 17.5 ms: half way 19 to 19.3 ms after the request. */
    constexpr PlanSeconds ecoPlan { 0.006, 0.4, 0.0, 0.012 };
    constexpr PlanSeconds offlinePlan { 0.006, 0.1, 0.09, 0.012 };
    constexpr PlanSeconds realtimePlan { 0.0175, 0.1, 0.06, 0.006 };

    int samplesFor (double sampleRate, double seconds) noexcept
    {
        return static_cast<int> (std::lround (sampleRate * seconds));
    }
} // namespace

ChangePlan ChangePlan::forBlock (double sampleRate, int quality, bool offline) noexcept
{
    const auto& p = quality <= 0 ? ecoPlan : offline ? offlinePlan : realtimePlan;
    ChangePlan plan;
    plan.warmUp = std::max (1, samplesFor (sampleRate, p.warmUp));
    plan.voiceSpan = std::max (1, samplesFor (sampleRate, p.voiceSpan));
    plan.modelSpan = std::max (plan.voiceSpan, samplesFor (sampleRate, p.modelSpan));
    plan.kernelSpan = std::max ({ plan.modelSpan, plan.warmUp, samplesFor (sampleRate, p.kernelSpan) });
    return plan;
}

int ChangePlan::longestReach (double sampleRate) noexcept
{
    int reach = 1;
    for (const bool offline : { false, true })
        for (int quality = 0; quality < 3; ++quality)
            reach = std::max (reach, forBlock (sampleRate, quality, offline).kernelSpan);
    return reach;
}
} // namespace zarvek::pre
