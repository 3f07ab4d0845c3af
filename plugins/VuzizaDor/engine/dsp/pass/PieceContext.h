#pragma once

#include "ControlSteps.h"
#include "plugins/shared/dsp/PieceRamp.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zarvek::console
{
class PsuTelemetryChannel;
}

namespace zarvek::bus
{
/** What every stage that follows its parameters reads them from. */
class ChainParameters;

/** What the block routine tells the chain about the block. */
struct BlockContext
{
    const console::PsuTelemetryChannel* telemetry = nullptr; ///< the adopted console membership's
    bool telemetryUsable = false; ///< the membership is ready and its console has exactly one live BUS
    int quality = 1;              ///< 0 ECO, 1 NORMAL, 2 HIGH
    bool offline = false;         ///< the host renders: a quality change takes effect at once
};

/** A shared control's course over a hop: one straight course per control
    step, from where the last step ended to where the control stands at this
    step's end. */
struct HopCourse
{
    PieceRamp inStep[ControlSteps::maxPerHop];

    /** The same course in every step (a steady value, or a piece's own course
        where the piece is its hop). */
    static HopCourse throughout (PieceRamp course) noexcept
    {
        HopCourse hopCourse;
        std::fill (std::begin (hopCourse.inStep), std::end (hopCourse.inStep), course);
        return hopCourse;
    }
};

/** The samples of a piece that lie in one control step (or in steps in a row
    over which every shared control holds one steady value). */
struct StepPart
{
    int first = 0;  ///< the first of them in the piece
    int count = 0;
    int step = 0;   ///< the (first) step in its hop
    int offset = 0; ///< where the first of them lies in the step
    int length = 1; ///< the step's (or the steps') samples

    /** A course over the step at sample i of the piece (one of the part's). */
    float at (const PieceRamp& course, int i) const noexcept { return course.at (offset + i - first, length); }
    /** A control's course over this part's step. */
    const PieceRamp& of (const HopCourse& course) const noexcept { return course.inStep[step]; }
};

/** What the chain hands every audio stage with a piece besides its samples:
    the courses of the controls more than one stage hears, the hop's facts, and
    where the piece lies in its hop.
    The shared controls move once per control step (ControlSteps), whatever
    blocks the host sends: every step's course is taken at its first sample,
    so a step cut in two pieces sounds as the step in one. A piece never
    crosses a hop's end, but may hold several steps; the courses of the steps
    a piece holds are there when it comes (a host's values change only where
    its calls start, which is where pieces start). The console load and alive's
    sine are taken once per hop. */
struct PieceContext
{
    HopCourse drive;          ///< "drive", 0..1: the drive blend and the saturator
    HopCourse effectiveLoad;  ///< E, 0..1: the saturator and alive
    HopCourse character;      ///< the character position 0..2: the saturator and the glue
    float consoleLoad = 0.0f; ///< N, the linked PREs' load, 0..1: breathe
    int quality = 1;          ///< 0 ECO, 1 NORMAL, 2 HIGH
    bool offline = false;     ///< the host renders: a quality change takes effect at once

    ControlSteps steps; ///< how the hop divides
    int offset = 0;     ///< the piece's first sample inside its hop
    int hopLength = 0;  ///< samples of the hop; 0 for a piece that is a hop and a step by itself

    /** The piece starts its hop: the stages take their settings for the hop. */
    bool startsHop() const noexcept { return offset == 0; }

    /** The length of the hop a piece of n samples lies in. */
    int hopLengthFor (int numSamples) const noexcept { return std::max (hopLength, offset + numSamples); }

    /** Visits samples first .. first + count - 1 of a piece of n samples, a
        step's part at a time, in order; steps in a row where every course
        holds the same steady value make one part (of the first step). */
    template <typename Visit>
    void forEachStep (int numSamples, int first, int count, Visit&& visit) const noexcept
    {
        if (hopLength == 0)
        {
            visit (StepPart { first, count, 0, offset + first, std::max (1, offset + numSamples) });
            return;
        }
        const int last = first + count;
        for (int i = first; i < last;)
        {
            const int position = offset + i;
            const int step = steps.stepAt (position);
            const int start = steps.startOf (step);
            int next = step + 1;
            while (next < steps.count() && steps.startOf (next) < offset + last && holdsStill (step, next))
                ++next;
            const int end = steps.startOf (next);
            const int length = std::min (end - position, last - i);
            visit (StepPart { i, length, step, position - start, end - start });
            i += length;
        }
    }

    /** Every shared control holds one steady value over both steps. */
    bool holdsStill (int step, int other) const noexcept
    {
        const auto still = [step, other] (const HopCourse& course)
        {
            const auto& a = course.inStep[step];
            const auto& b = course.inStep[other];
            return a.isSteady() && b.isSteady() && a.end == b.end;
        };
        return still (drive) && still (effectiveLoad) && still (character);
    }

    /** Visits a whole piece of n samples, a step's part at a time. */
    template <typename Visit>
    void forEachStep (int numSamples, Visit&& visit) const noexcept
    {
        forEachStep (numSamples, 0, numSamples, std::forward<Visit> (visit));
    }
};
} // namespace zarvek::bus
