#pragma once

#include "plugins/shared/dsp/PieceRamp.h"

namespace zarvek::bus
{
/** What every stage that follows its parameters reads them from. */
class BusParameters;

/** What the chain hands every audio stage with a piece besides its samples:
    the courses of the controls more than one stage hears, and the block's facts. */
struct PieceContext
{
    PieceRamp drive;          ///< "drive", 0..1: the drive blend and the saturator
    PieceRamp effectiveLoad;  ///< E, 0..1: the saturator and alive
    PieceRamp character;      ///< the character position 0..2: the saturator and the glue
    float consoleLoad = 0.0f; ///< N, the linked PREs' load, 0..1: breathe
    int quality = 1;          ///< 0 ECO, 1 NORMAL, 2 HIGH
    bool offline = false;     ///< the host renders: a quality change takes effect at once
};
} // namespace zarvek::bus
