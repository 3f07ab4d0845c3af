#pragma once

#include <algorithm>
#include <cmath>

namespace zarvek::bus
{
/** How a 10 ms analysis hop divides into control steps: the shared controls
    (drive, the effective console load, the character) take the values the
    host has sent at each step's first sample and run a straight course to its
    end. A step lasts 1 ms at most, so a change is heard within 1 ms of the
    sample it arrives at; the hop divides into as few steps as that allows,
    as evenly as whole samples do (step k starts at k x hop / steps), the
    same in every hop. */
class ControlSteps
{
public:
    /** The most steps a hop has at any rate from 8 to 768 kHz (12 at about 8.85 kHz). */
    static constexpr int maxPerHop = 12;

    ControlSteps() = default;

    /** Steps of at most 1 ms (and one sample at least) for a hop at a rate. */
    static ControlSteps forHop (double sampleRate, int hopLength) noexcept
    {
        constexpr double longestStepSeconds = 0.001;
        const int longest = std::max (1, static_cast<int> (std::floor (longestStepSeconds * sampleRate)));
        ControlSteps steps;
        steps.hopLength = std::max (1, hopLength);
        steps.numSteps = std::clamp ((steps.hopLength + longest - 1) / longest, 1, maxPerHop);
        return steps;
    }

    int count() const noexcept { return numSteps; }
    int getHopLength() const noexcept { return hopLength; }

    /** Where step k starts in its hop; startOf (count()) is the hop's length. */
    int startOf (int step) const noexcept { return step * hopLength / numSteps; }
    int lengthOf (int step) const noexcept { return startOf (step + 1) - startOf (step); }
    /** The step that sample `position` of a hop lies in. */
    int stepAt (int position) const noexcept { return ((position + 1) * numSteps - 1) / hopLength; }

private:
    int hopLength = 1;
    int numSteps = 1;
};
} // namespace zarvek::bus
