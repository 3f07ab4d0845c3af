#pragma once

#include "plugins/shared/dsp/PieceRamp.h"

#include <algorithm>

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

/** What the chain hands every audio stage with a piece besides its samples:
    the courses of the controls more than one stage hears, the hop's facts, and
    where the piece lies in its hop.
    The controls move once per 10 ms analysis hop, whatever blocks the host
    sends: every course runs over the whole hop, taken at the hop's first
    sample, and a piece shorter than its hop plays its own stretch of them. So
    a hop cut in two pieces sounds as the hop in one, and a stage's settings for
    a hop are taken at the piece that starts it. */
struct PieceContext
{
    PieceRamp drive;          ///< "drive", 0..1: the drive blend and the saturator
    PieceRamp effectiveLoad;  ///< E, 0..1: the saturator and alive
    PieceRamp character;      ///< the character position 0..2: the saturator and the glue
    float consoleLoad = 0.0f; ///< N, the linked PREs' load, 0..1: breathe
    int quality = 1;          ///< 0 ECO, 1 NORMAL, 2 HIGH
    bool offline = false;     ///< the host renders: a quality change takes effect at once

    int offset = 0;    ///< the piece's first sample inside its hop
    int hopLength = 0; ///< samples of the hop; 0 for a piece that is a hop by itself

    /** The piece starts its hop: the stages take their settings for the hop. */
    bool startsHop() const noexcept { return offset == 0; }

    /** The length of the hop a piece of n samples lies in. */
    int hopLengthFor (int numSamples) const noexcept { return std::max (hopLength, offset + numSamples); }

    /** A course at sample i of a piece of n samples. */
    float at (const PieceRamp& course, int i, int numSamples) const noexcept { return course.at (offset + i, hopLengthFor (numSamples)); }
};
} // namespace zarvek::bus
